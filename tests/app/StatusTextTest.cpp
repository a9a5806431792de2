/*
 * Pins the length limit of the status text: up to 35 characters come back unchanged, empty text
 * included, and a longer text keeps its first 35 plus three dots, 38 in all.
 */
#include "app/StatusText.h"

#include <gtest/gtest.h>

namespace torvane {
namespace {

TEST(StatusText, KeepsThirtyFiveCharactersWhole)
{
    const QString path(35, u'a');
    EXPECT_EQ(MakeStatusText(path), path);
    EXPECT_EQ(MakeStatusText(QString()), QString());
}

TEST(StatusText, ShortensLongerTextToThirtyFiveAndEllipsis)
{
    const QString path = QString(35, u'a') + u'b';
    EXPECT_EQ(MakeStatusText(path), QString(35, u'a') + QStringLiteral("..."));
    EXPECT_EQ(MakeStatusText(path).size(), 38);
}

} // namespace
} // namespace torvane
