"use strict";

// Hosts one Ruffle player that shows the movie the application asks for.
// The application calls torvane.play() and torvane.stop(); the page tells it
// what happened by requesting event/... from its own scheme.

(function () {
  // Qt 6.4 refuses fetch() on custom schemes; XMLHttpRequest works on a
  // CORS-enabled one, so this page's own fetches go through it.

  function requestUrl(input) {
    if (input instanceof Request) return new URL(input.url, location.href);
    return new URL(String(input), location.href);
  }

  function fetchByXhr(url, init) {
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open((init && init.method) || "GET", url.href);
      xhr.responseType = "arraybuffer";
      xhr.onload = () => {
        const headers = new Headers();
        const type = xhr.getResponseHeader("Content-Type");
        if (type) headers.set("Content-Type", type);
        const body = xhr.response || new ArrayBuffer(0);
        headers.set("Content-Length", String(body.byteLength));
        const status = xhr.status || 200;
        const response = new Response(status === 204 ? null : body,
                                      { status, statusText: xhr.statusText, headers });
        Object.defineProperty(response, "url", { value: url.href });
        resolve(response);
      };
      xhr.onerror = () => reject(new TypeError("cannot load " + url.href));
      xhr.send();
    });
  }

  // Only this page's own scheme is ever fetched: a movie's files come from
  // where they lie through it, and nothing reaches the network.
  window.fetch = function (input, init) {
    const url = requestUrl(input);
    if (url.protocol === location.protocol) return fetchByXhr(url, init);
    return Promise.reject(new TypeError("not served: " + url.href));
  };
})();

// Without WebGL (no GPU, or software-only Qt), Ruffle would first try and
// fail its GPU renderers for every player; go to the canvas one at once.
function webGlAvailable() {
  try {
    const canvas = document.createElement("canvas");
    return !!(canvas.getContext("webgl2") || canvas.getContext("webgl"));
  } catch (e) {
    return false;
  }
}

window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: new URL("ruffle/", location.href).href,
  polyfills: false,
  allowScriptAccess: false,
  // "internal" lets a movie load the files beside it (the fetch above
  // keeps them to our scheme); it still may not navigate anywhere.
  allowNetworking: "internal",
  openUrlMode: "deny",
  upgradeToHttps: false,
  splashScreen: false,
  unmuteOverlay: "hidden",
  contextMenu: "off",
  menu: false,
  autoplay: "on",
  scale: "showAll",
  letterbox: "off",
  forceScale: false,
  warnOnUnsupportedContent: false,
  showSwfDownload: false,
  favorFlash: false,
  logLevel: "error",
};
if (!webGlAvailable()) window.RufflePlayer.config.preferredRenderer = "canvas";

const torvane = (function () {
  const pageId = new URLSearchParams(location.search).get("page") || "0";
  let player = null;
  let generation = 0;
  let frameWidth = 0;
  let frameHeight = 0;

  function report(kind, values) {
    const query = new URLSearchParams(values);
    query.set("page", pageId);
    const xhr = new XMLHttpRequest();
    xhr.open("GET", "event/" + kind + "?" + query.toString());
    xhr.send();
  }

  // The element takes the movie's aspect inside the page and is centred, so
  // that the page's own background shows around the fitted movie.
  function fit() {
    if (!player) return;
    const areaWidth = window.innerWidth;
    const areaHeight = window.innerHeight;
    let width = areaWidth;
    let height = areaHeight;
    if (frameWidth > 0 && frameHeight > 0) {
      const scale = Math.min(areaWidth / frameWidth, areaHeight / frameHeight);
      width = Math.max(1, Math.round(frameWidth * scale));
      height = Math.max(1, Math.round(frameHeight * scale));
    }
    player.style.width = width + "px";
    player.style.height = height + "px";
    player.style.left = Math.floor((areaWidth - width) / 2) + "px";
    player.style.top = Math.floor((areaHeight - height) / 2) + "px";
  }

  function stop() {
    generation = 0;
    if (player) {
      player.remove();
      player = null;
    }
  }

  // options: { generation, url, backgroundColor: "#rrggbb", frameWidth, frameHeight }
  function play(options) {
    endWarmUp();
    stop();
    generation = options.generation;
    const mine = generation;
    document.body.style.background = options.backgroundColor;
    frameWidth = options.frameWidth;
    frameHeight = options.frameHeight;
    player = window.RufflePlayer.newest().createPlayer();
    player.addEventListener("loadedmetadata", () => {
      if (mine !== generation || !player) return;
      const metadata = player.ruffle().metadata;
      if (metadata && metadata.width > 0 && metadata.height > 0) {
        frameWidth = metadata.width;
        frameHeight = metadata.height;
      }
      fit();
      report("metadata", { generation: mine, width: frameWidth, height: frameHeight });
    });
    fit();
    document.getElementById("stage").appendChild(player);
    watchForErrors(player, mine);
    player.ruffle().load({
      url: options.url,
      // Relative URLs lead from the movie's own folder, where the
      // application serves the files beside it.
      base: new URL(".", options.url).href,
      backgroundColor: options.backgroundColor,
    }).catch((error) => fail(mine, String(error)));
    return mine;
  }

  // The application says in its own words that the movie cannot be shown;
  // Ruffle's words (English, with links to the web) go with the player.
  function fail(mine, reason) {
    if (mine !== generation) return;
    stop();
    report("failed", { generation: mine, reason: reason.slice(0, 500) });
  }

  // Ruffle tells of a movie it gave up on (a panic, a file that is no
  // movie, a download that failed) only by drawing a screen of its own
  // inside the player's shadow tree.
  function watchForErrors(element, mine) {
    const root = element.shadowRoot;
    if (!root) return;
    const look = () => {
      const shown = root.querySelector("#panic, #message-overlay");
      if (!shown) return false;
      const body = shown.querySelector("#panic-body") || shown;
      fail(mine, body.textContent.trim() || shown.id);
      return true;
    };
    if (look()) return;
    const observer = new MutationObserver(() => {
      if (mine !== generation || look()) observer.disconnect();
    });
    observer.observe(root, { childList: true, subtree: true });
  }

  // Loading a tiny movie once compiles Ruffle's WebAssembly module, which
  // every later player of this page reuses. A movie asked for meanwhile
  // takes over at once and waits for the same compilation.
  let warm = null;

  function warmUp() {
    const movie = new Uint8Array([
      0x46, 0x57, 0x53, 0x0a, 0x16, 0x00, 0x00, 0x00, // FWS, version 10, 22 bytes
      0x50, 0x00, 0xc8, 0x00, 0x0c, 0x80,             // frame 0..400 x 0..400 twips
      0x00, 0x0c, 0x01, 0x00,                         // 12 fps, 1 frame
      0x40, 0x00,                                     // ShowFrame
      0x00, 0x00,                                     // End
    ]);
    warm = window.RufflePlayer.newest().createPlayer();
    warm.style.width = "1px";
    warm.style.height = "1px";
    warm.addEventListener("loadedmetadata", () => {
      endWarmUp();
      report("warm", {});
    });
    document.getElementById("stage").appendChild(warm);
    warm.ruffle().load({ data: movie }).catch(endWarmUp);
  }

  function endWarmUp() {
    if (warm) {
      warm.remove();
      warm = null;
    }
  }

  window.addEventListener("resize", fit);
  function ready() {
    report("ready", {});
  }

  return { play, stop, warmUp, ready };
})();

window.addEventListener("load", () => {
  torvane.warmUp();
  torvane.ready();
});
