/*
 * Answers straight from the live list box and destination edit, keeping no copy, so ticks and
 * edits made up to the call count.
 */
#include "app/ListBoxEntrySource.h"

#include "app/ExListBox.h"

#include <QLineEdit>

namespace torvane {

int ListBoxEntrySource::count() const
{
    return m_list.GetCount();
}

bool ListBoxEntrySource::isChecked(int index) const
{
    return m_list.GetCheck(index) != 0;
}

const embed_headinf *ListBoxEntrySource::record(int index) const
{
    // The item data is the record's address kept as an integer; 0 comes back as null.
    return reinterpret_cast<const embed_headinf *>(m_list.GetItemData(index));
}

QString ListBoxEntrySource::text(int index) const
{
    return m_list.GetText(index);
}

QString ListBoxEntrySource::destination() const
{
    return m_destination.text();
}

} // namespace torvane
