#pragma once
// The movie list: a check list whose horizontal range grows to its widest
// entry and which shows an entry's whole text as a tooltip, with a detail
// of the entry's own below it.

#include <QListWidget>
#include <QString>

class QScrollBar;

namespace torvane {

class CExListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CExListBox(QWidget *parent = nullptr);

    // Adds `text` at the end, unticked, and widens the horizontal range when
    // it is the widest entry so far; returns the entry's index.
    int AddEntry(const QString &text);

    int GetCount() const { return count(); }
    QString GetText(int index) const;
    // 1 when the entry is ticked, else 0 (also for no such entry).
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
    // Per-entry value the caller keeps there (the movie record's address).
    quintptr GetItemData(int index) const;
    void SetItemData(int index, quintptr value);
    // What the entry's tooltip says below its text (empty: the text alone).
    void SetToolTipDetail(int index, const QString &detail);
    // The selected entry, or -1.
    int GetCurSel() const;
    // Selecting or deleting from code raises no selChange, as with a
    // classic list box: only the user's selection does.
    void SetCurSel(int index);
    void DeleteString(int index);

    // The widest extent measured so far; never reduced.
    int maxExtent() const { return m_nMaxExtent; }
    // The entry under `point` (viewport coordinates) whose text a tooltip
    // would show; below the last entry that is the last; -1 over an empty list.
    int OnToolHitTest(const QPoint &point) const;

    // The text of the last tooltip request.
    static QString s_strToolTipText;

signals:
    // The user moved the selection.
    void selChange();

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLeftScrollBar();

    int m_nMaxExtent = 0;
    int m_leftMargin = 0;
    int m_pressedRow = -1;
    // Stands in for the view's own vertical bar, on the left side.
    QScrollBar *m_leftScrollBar;
};

} // namespace torvane
