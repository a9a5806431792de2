#pragma once
// Names each row of a case table after its `name` field.

#include <gtest/gtest.h>

#include <string>

namespace torvane::test {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &row) const
    {
        return row.param.name;
    }
};

} // namespace torvane::test
