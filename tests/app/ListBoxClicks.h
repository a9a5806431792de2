/*
 * Turns a row of a CExListBox into a left click on its viewport, either on the check box or in the
 * middle of the entry. The check box is located by asking the list's style, so the click lands
 * right whatever style is in use.
 */
#pragma once
// Where a user clicks to toggle an entry's check box.

#include "app/ExListBox.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace torvane::test {

inline QPoint CheckBoxCenter(const CExListBox &list, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(row));
    // The style reports a place for the check indicator only for an item said to have one.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

inline void ClickCheckBox(CExListBox &list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCenter(list, row));
}

inline void ClickEntryText(CExListBox &list, int row)
{
    const QRect rect = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.center().y()));
}

} // namespace torvane::test
