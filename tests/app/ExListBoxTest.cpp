// The movie list box: horizontal range, tooltips, check boxes, the left
// scroll bar and which selections it reports.

#include "app/ExListBox.h"
#include "ListBoxClicks.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using torvane::CExListBox;

// Each test fills a list of its own, so entries, ticks and selection never carry over; the static
// tooltip text does, and ToolTipAt empties it before each request.
class ExListBoxTest : public QObject {
    Q_OBJECT

private:
    // The extent the list must report for `text`: its advance plus one average character as a
    // margin. Measured with the list's own font, so the expected numbers hold whatever font the
    // machine has.
    static int Width(const CExListBox &list, const QString &text)
    {
        return list.fontMetrics().horizontalAdvance(text) + list.fontMetrics().averageCharWidth();
    }

    // Sends a tooltip request at `point` of the viewport; the text shown, or
    // empty when none.
    static QString ToolTipAt(CExListBox &list, const QPoint &point)
    {
        QToolTip::hideText();
        // The text is shared by all lists: a value left from an earlier row could otherwise
        // satisfy the comparison in toolTipShowsTheWholeEntry.
        CExListBox::s_strToolTipText.clear();
        QHelpEvent event(QEvent::ToolTip, point, list.viewport()->mapToGlobal(point));
        // Delivered before the call returns, so the tip can be read on the next line without
        // waiting.
        QCoreApplication::sendEvent(list.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    void extentGrowsOnlyWithAWiderEntry()
    {
        CExListBox list;
        QCOMPARE(list.maxExtent(), 0);
        list.AddEntry(QStringLiteral("Space Game[0].swf"));
        const int first = Width(list, QStringLiteral("Space Game[0].swf"));
        QCOMPARE(list.maxExtent(), first);
        // A narrower entry must leave the extent alone; the wider one after it replaces the value
        // and is not added to it.
        list.AddEntry(QStringLiteral("a"));
        QCOMPARE(list.maxExtent(), first);
        const QString wide = QStringLiteral("A much longer movie name than before[12].swf");
        list.AddEntry(wide);
        QCOMPARE(list.maxExtent(), Width(list, wide));
    }

    void extentStaysAfterTheListIsEmptied()
    {
        CExListBox list;
        // Narrow on purpose: the long entry has to be wider than the viewport for the scroll range
        // below to be more than zero.
        list.resize(120, 100);
        list.show();
        const QString wide = QStringLiteral("A very long movie entry that needs scrolling[0].swf");
        list.AddEntry(wide);
        const int extent = list.maxExtent();
        while (list.GetCount() > 0)
            list.DeleteString(0);
        list.AddEntry(QStringLiteral("x[0].swf"));
        QCOMPARE(list.maxExtent(), extent);
        // The range still follows the deleted wide entry, not the short one now listed: an extent
        // of 300 over a viewport of 100 would leave 200 to scroll.
        QCOMPARE(list.horizontalScrollBar()->maximum(), extent - list.viewport()->width());
    }

    void toolTipShowsTheWholeEntry_data()
    {
        // Column names and types must match the QFETCH lines of the test, which looks them up by
        // name.
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<int>("pointRow");  // -1: below the last entry
        QTest::addColumn<QString>("expected");
        QTest::newRow("first entry") << 3 << 0 << "Entry number 0 with a long name[0].swf";
        QTest::newRow("last entry") << 3 << 2 << "Entry number 2 with a long name[2].swf";
        QTest::newRow("below the last entry gives the last") << 2 << -1
                                                              << "Entry number 1 with a long name[1].swf";
        QTest::newRow("empty list offers none") << 0 << -1 << "";
    }

    void toolTipShowsTheWholeEntry()
    {
        QFETCH(int, entryCount);
        QFETCH(int, pointRow);
        QFETCH(QString, expected);
        CExListBox list;
        list.resize(100, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // One arg() call fills both places marked %1: for 2 the entry is "Entry number 2 with a
        // long name[2].swf".
        for (int i = 0; i < entryCount; ++i)
            list.AddEntry(QStringLiteral("Entry number %1 with a long name[%1].swf").arg(i));
        // A row of -1 aims three pixels above the bottom edge. At a height of 200 the two entries
        // end well before that, so the point lies on no entry.
        const QPoint point = pointRow >= 0
                                 ? list.visualItemRect(list.item(pointRow)).center()
                                 : QPoint(10, list.viewport()->height() - 3);
        QCOMPARE(ToolTipAt(list, point), expected);
        if (!expected.isEmpty())
            QCOMPARE(CExListBox::s_strToolTipText, expected);
    }

    void toolTipNamesWhatHoldsTheMovieBelowTheEntry()
    {
        CExListBox list;
        list.resize(100, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.AddEntry(QStringLiteral("cd[0].swf"));
        list.AddEntry(QStringLiteral("cd[1].swf"));
        // Only the second entry gets a detail, so the first one shows that the tip stays a single
        // line without it.
        list.SetToolTipDetail(1, QStringLiteral("setup.exe › data1.cab › intro.swf"));
        QCOMPARE(ToolTipAt(list, list.visualItemRect(list.item(0)).center()), QStringLiteral("cd[0].swf"));
        QCOMPARE(ToolTipAt(list, list.visualItemRect(list.item(1)).center()),
                 QStringLiteral("cd[1].swf\nsetup.exe › data1.cab › intro.swf"));
    }

    void clickOnTheCheckBoxTogglesAndSelects()
    {
        CExListBox list;
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // All boxes start ticked, so one click must clear row 1 and leave row 0 at 1.
        for (int i = 0; i < 3; ++i) {
            list.AddEntry(QStringLiteral("m[%1].swf").arg(i));
            list.SetCheck(i, 1);
        }
        // Attached after the list is filled, so it counts only what the click causes: one report,
        // although both tick and selection change.
        QSignalSpy selections(&list, &CExListBox::selChange);
        torvane::test::ClickCheckBox(list, 1);
        QCOMPARE(list.GetCheck(1), 0);
        QCOMPARE(list.GetCheck(0), 1);
        QCOMPARE(list.GetCurSel(), 1);
        QCOMPARE(selections.count(), 1);
    }

    void onlyTheUsersSelectionIsReported()
    {
        CExListBox list;
        list.show();
        list.AddEntry(QStringLiteral("a"));
        list.AddEntry(QStringLiteral("b"));
        QSignalSpy selections(&list, &CExListBox::selChange);
        // Selecting from code and then deleting the selected entry both change the selection, yet
        // neither may be reported. Once the list is empty the selection is -1.
        list.SetCurSel(1);
        list.DeleteString(1);
        list.DeleteString(0);
        QCOMPARE(selections.count(), 0);
        QCOMPARE(list.GetCurSel(), -1);
    }

    void itemDataAndChecksBelongToTheirEntry()
    {
        CExListBox list;
        // The entries carry 100, 101 and 102. After the first is deleted, index 0 must give 101:
        // the data moves up with its entry.
        for (int i = 0; i < 3; ++i)
            list.SetItemData(list.AddEntry(QStringLiteral("e%1").arg(i)), quintptr(100 + i));
        QCOMPARE(list.GetCheck(0), 0);  // the caller ticks
        list.DeleteString(0);
        QCOMPARE(list.GetItemData(0), quintptr(101));
        // Only two entries are left, so index 5 is out of range; it must read as 0, for data and
        // tick alike.
        QCOMPARE(list.GetItemData(5), quintptr(0));
        QCOMPARE(list.GetCheck(5), 0);
    }

    void verticalScrollBarSitsOnTheLeft()
    {
        CExListBox list;
        list.resize(150, 80);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *left = list.findChild<QScrollBar *>(QStringLiteral("leftScrollBar"));
        QVERIFY(left);
        // With nothing to scroll the bar stays hidden; the 30 entries added next exceed the height
        // of 80.
        QVERIFY(!left->isVisible());
        for (int i = 0; i < 30; ++i)
            list.AddEntry(QStringLiteral("movie[%1].swf").arg(i));
        // Lets the pending layout run first; the bar's visibility and the geometry checked below
        // depend on it.
        QCoreApplication::processEvents();
        QVERIFY(left->isVisible());
        QVERIFY(left->geometry().right() < list.viewport()->geometry().left());
        left->setValue(left->maximum());
        // The list's own bar stays hidden but still holds the scroll position, so moving the left
        // bar to its end must take the hidden one along.
        QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
        QVERIFY(!list.verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(ExListBoxTest)
#include "ExListBoxTest.moc"
