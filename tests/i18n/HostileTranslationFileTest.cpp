// Translation data files no translator would write: a lone odd byte, a
// million lines, lines of ten megabytes. Each is read to its end, keeps the
// pairs it holds, and is freed without trouble.
#include "i18n/LangTable.h"

#include "support/LanguageSandbox.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <memory>

using namespace torvane;

namespace {

class HostileTranslationFile : public testing::Test {
protected:
    std::unique_ptr<CLangTable> load(const QByteArray &bytes)
    {
        auto table = std::make_unique<CLangTable>(sandbox.writeRawFile(QStringLiteral("t.txt"), bytes));
        EXPECT_EQ(table->m_bLoaded, 1);
        return table;
    }
    static int countPairs(const CLangTable &table)
    {
        int count = 0;
        for (const LangEntry *entry = table.m_pHead->next; entry; entry = entry->next)
            ++count;
        return count;
    }
    test::LanguageSandbox sandbox;
};

TEST_F(HostileTranslationFile, OneOddByteIsAnEmptyLoadedTable)
{
    const auto table = load(QByteArray(1, '\xFF'));
    EXPECT_EQ(table->m_pHead->next, nullptr);
    EXPECT_EQ(table->FindEntry(QStringLiteral("\xFF")), QString());
}

TEST_F(HostileTranslationFile, AMillionLinesAreAllRead)
{
    constexpr int kLines = 1000000;
    QString text = QStringLiteral("[x]\r\n");
    text.reserve(kLines * 20);
    for (int i = 0; i < kLines; ++i)
        text += QStringLiteral("\"k%1\"=\"v%1\"\r\n").arg(i);
    auto table = load(test::Utf16LeBytes(text));
    EXPECT_EQ(countPairs(*table), kLines);
    EXPECT_EQ(table->FindEntry(QStringLiteral("K999999")), QStringLiteral("v999999"));
    EXPECT_EQ(table->FindEntry(QStringLiteral("K0")), QStringLiteral("v0"));
    table.reset();  // a million entries freed without recursion
}

TEST_F(HostileTranslationFile, TenMegabyteLinesKeepThePairsAroundThem)
{
    const QString huge(5 << 20, u'y');  // ten megabytes in UTF-16
    const QString text = QStringLiteral("[x]\r\n\"before\"=\"1\"\r\n") + huge + QStringLiteral("\r\n\"long\"=\"")
                         + huge + QStringLiteral("\"\r\n\"") + huge + QStringLiteral("\"=\"2\"\r\n\"after\"=\"3\"\r\n");
    const auto table = load(test::Utf16LeBytes(text));
    EXPECT_EQ(countPairs(*table), 4);
    EXPECT_EQ(table->FindEntry(QStringLiteral("before")), QStringLiteral("1"));
    EXPECT_EQ(table->FindEntry(QStringLiteral("long")), huge);
    EXPECT_EQ(table->FindEntry(huge), QStringLiteral("2"));
    EXPECT_EQ(table->FindEntry(QStringLiteral("after")), QStringLiteral("3"));
}

} // namespace
