/*
 * Loads the translated title once; each run then stores the chooser's path, where an empty one
 * counts as cancelled.
 */
#include "app/FolderDialog.h"

#include "common/UserDialogs.h"
#include "i18n/LangManager.h"
#include "i18n/StringTable.h"

namespace torvane {

CFolderDialog::CFolderDialog(QWidget *)
{
    LoadTranslatedString(m_strTitle, IDS_CURRENT_SELECTION);
}

int CFolderDialog::DoModal()
{
    m_strFolderPath = Dialogs().getExistingDirectory(m_strTitle);
    return m_strFolderPath.isEmpty() ? IDCANCEL : IDOK;
}

} // namespace torvane
