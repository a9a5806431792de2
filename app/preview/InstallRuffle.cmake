# Run as a build step (cmake -P): installs the pinned Ruffle from npm into
# NPM_DIR and copies the files the player needs into DEST_DIR.
#   -DNPM=... -DSOURCE_DIR=... -DNPM_DIR=... -DDEST_DIR=... -DFILES=a;b;c
foreach(var NPM SOURCE_DIR NPM_DIR DEST_DIR FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallRuffle.cmake: ${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${NPM_DIR}")
file(COPY "${SOURCE_DIR}/package.json" "${SOURCE_DIR}/package-lock.json" DESTINATION "${NPM_DIR}")

execute_process(
  COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts --loglevel=error
  WORKING_DIRECTORY "${NPM_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR
    "npm could not provide Ruffle (@ruffle-rs/ruffle, pinned in app/preview/package-lock.json).\n"
    "The movie preview needs it. Make the npm registry reachable, or configure with "
    "-DTORVANE_PREVIEW=OFF to build without the preview.\n"
    "npm said:\n${out}${err}")
endif()

set(package "${NPM_DIR}/node_modules/@ruffle-rs/ruffle")
file(REMOVE_RECURSE "${DEST_DIR}")
file(MAKE_DIRECTORY "${DEST_DIR}")
foreach(name IN LISTS FILES)
  if(NOT EXISTS "${package}/${name}")
    message(FATAL_ERROR
      "npm installed Ruffle without ${name}; app/preview/CMakeLists.txt names the files "
      "of the pinned version, so update that list together with the lock file.")
  endif()
  file(COPY "${package}/${name}" DESTINATION "${DEST_DIR}")
endforeach()
