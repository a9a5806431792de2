#pragma once
// Names each row of a case table after its `name` field (tables of fixture
// files without one: after its `file` field), so ctest and gtest show the
// row, not /0, /1. Characters gtest does not take in a name become '_'.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace torvane::test {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &row) const
    {
        std::string name;
        if constexpr (requires { row.param.name; })
            name = row.param.name;
        else
            name = row.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

} // namespace torvane::test
