#include "app/GuiDialogs.h"

#include "app/StatusText.h"
#include "app/TerminationSignals.h"
#include "i18n/LangManager.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

namespace torvane {

namespace {

QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        // A box that names no icon gets the exclamation mark.
        return QMessageBox::Warning;
    }
}

// The answer that does nothing: a termination signal closes a question
// with it, as the user's No or Cancel would. Ending the event loops ends a
// box without a button, which must never read as a Yes.
int Refusal(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

} // namespace

int GuiDialogs::messageBox(const QString &text, unsigned style)
{
    if (CaughtTerminationSignal() != 0)
        return Refusal(style);
    QMessageBox box(IconOf(style), ApplicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    const int pressed = box.exec();
    if (CaughtTerminationSignal() != 0)
        return Refusal(style);
    switch (pressed) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

void GuiDialogs::reportFileError(const QString &path, const QString &cause)
{
    if (CaughtTerminationSignal() != 0)
        return;
    QMessageBox box(QMessageBox::Warning, ApplicationName(),
                    QStringLiteral("%1\n%2").arg(path, TranslateString(cause)), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QStringList QtNameFilters(const QString &classicFilter)
{
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString name = parts[i];
        // The name's own "(...)" is replaced by the patterns Qt really uses.
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters.append(QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

namespace {

// The file picked in `dialog` (showing `filter`, `name` proposed), or
// nothing when it was cancelled or a termination signal came while it was
// open.
QString ChosenFile(QFileDialog &dialog, const QString &name, const QString &filter, const QString &defaultSuffix)
{
    dialog.setNameFilters(QtNameFilters(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    // An absolute name opens the dialog in its folder.
    const QFileInfo initial(name);
    if (initial.isAbsolute())
        dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
    if (CaughtTerminationSignal() != 0 || dialog.exec() != QDialog::Accepted || CaughtTerminationSignal() != 0
        || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

QString GuiDialogs::getOpenFileName(const QString &initialName, const QString &filter,
                                    const QString &defaultSuffix)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The first filter lists some fifty patterns: its name says enough.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    return ChosenFile(dialog, initialName, filter, defaultSuffix);
}

QString GuiDialogs::getSaveFileName(const QString &proposed, const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The writer never replaces a file: asking whether to would mislead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return ChosenFile(dialog, proposed, filter, defaultSuffix);
}

QString GuiDialogs::getExistingDirectory(const QString &title)
{
    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own chooser, so that the status line can be added below it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("statusText"));
    status->setTextFormat(Qt::PlainText);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::currentChanged, status,
                     [status](const QString &path) { status->setText(MakeStatusText(path)); });
    if (CaughtTerminationSignal() != 0 || dialog.exec() != QDialog::Accepted || CaughtTerminationSignal() != 0
        || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace torvane
