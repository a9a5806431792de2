// The back ends of mails, PDFs and web caches live in a module loaded when
// the first such source is met: a program of the core alone, which links
// none of their libraries, opens a mail through it.

#include "containers/ContainerOpener.h"
#include "containers/DocumentBackends.h"

#include "support/MimeWriter.h"
#include "support/SwfWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

TEST(DocumentModule, OpensAMailInAProgramOfTheCoreAlone)
{
    QString error;
    ASSERT_NE(LoadDocumentBackends(error), nullptr) << error.toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray movie = SmallMovie(2);
    const QString path = folder.filePath(QStringLiteral("letter.eml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray mail = WriteMail({.type = "multipart/mixed", .parts = {{.body = movie, .filename = "intro.swf"}}});
    file.write(mail);
    file.close();

    const auto opened = OpenContainer(ContainerFormat::Mime, ContainerBytes::InFile(path, 0, mail.size()), 1 << 20, error);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(opened->backendName(), QStringLiteral("GMime"));
    ASSERT_EQ(opened->members().size(), 1);
    EXPECT_EQ(opened->members()[0].name, QStringLiteral("intro.swf"));
    EXPECT_EQ(opened->unpack(opened->members()[0], 1 << 20), movie);
}

} // namespace
