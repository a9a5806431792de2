#include "app/ExListBox.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

namespace torvane {

namespace {
// Beside the record's address (Qt::UserRole).
constexpr int kToolTipDetailRole = Qt::UserRole + 1;
} // namespace

QString CExListBox::s_strToolTipText;

CExListBox::CExListBox(QWidget *parent)
    : QListWidget(parent), m_leftScrollBar(new QScrollBar(Qt::Vertical, this))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setUniformItemSizes(true);
    // The view keeps driving its own (hidden) vertical bar; the visible one on
    // the left mirrors it both ways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *inner = verticalScrollBar();
    m_leftScrollBar->setObjectName(QStringLiteral("leftScrollBar"));
    m_leftScrollBar->setRange(0, 0);
    m_leftScrollBar->hide();
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        m_leftScrollBar->setRange(min, max);
        placeLeftScrollBar();
    });
    connect(inner, &QScrollBar::valueChanged, m_leftScrollBar, &QScrollBar::setValue);
    connect(m_leftScrollBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // Reported once the selection itself has moved (the current row moves
    // first, while the old entry is still the selected one).
    connect(this, &QListWidget::itemSelectionChanged, this, &CExListBox::selChange);
}

int CExListBox::AddEntry(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    addItem(item);
    const int index = count() - 1;

    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(text) + metrics.averageCharWidth();
    if (width > m_nMaxExtent) {
        m_nMaxExtent = width;
        updateGeometries();
    }
    return index;
}

QString CExListBox::GetText(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry ? entry->text() : QString();
}

int CExListBox::GetCheck(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry && entry->checkState() == Qt::Checked ? 1 : 0;
}

void CExListBox::SetCheck(int index, int check)
{
    if (QListWidgetItem *entry = item(index))
        entry->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

quintptr CExListBox::GetItemData(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry ? entry->data(Qt::UserRole).value<quintptr>() : 0;
}

void CExListBox::SetItemData(int index, quintptr value)
{
    if (QListWidgetItem *entry = item(index))
        entry->setData(Qt::UserRole, QVariant::fromValue(value));
}

void CExListBox::SetToolTipDetail(int index, const QString &detail)
{
    if (QListWidgetItem *entry = item(index))
        entry->setData(kToolTipDetailRole, detail);
}

int CExListBox::GetCurSel() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void CExListBox::SetCurSel(int index)
{
    const QSignalBlocker blocker(this);
    setCurrentRow(index);
}

void CExListBox::DeleteString(int index)
{
    const QSignalBlocker blocker(this);
    delete takeItem(index);
}

void CExListBox::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = indexAt(event->position().toPoint()).row();
    QListWidget::mousePressEvent(event);
}

void CExListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // A click on an entry's check box toggles the mark (above) and then
    // selects the entry, as a click anywhere else on it does.
    const int row = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::LeftButton && row >= 0 && row == m_pressedRow && currentRow() != row)
        setCurrentRow(row);
    m_pressedRow = -1;
}

int CExListBox::OnToolHitTest(const QPoint &point) const
{
    if (count() == 0)
        return -1;
    // Any x inside the entries' column: the hit depends on the height only,
    // as with a classic list box.
    const QRect first = visualItemRect(item(0));
    const QModelIndex hit = indexAt(QPoint(first.left() + 1, point.y()));
    if (hit.isValid())
        return hit.row();
    const QRect last = visualItemRect(item(count() - 1));
    return point.y() > last.bottom() ? count() - 1 : -1;
}

bool CExListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const int index = OnToolHitTest(help->pos());
    if (index < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    s_strToolTipText = GetText(index);
    const QString detail = item(index)->data(kToolTipDetailRole).toString();
    if (!detail.isEmpty())
        s_strToolTipText += u'\n' + detail;
    QToolTip::showText(help->globalPos(), s_strToolTipText, viewport(),
                       visualItemRect(item(index)));
    return true;
}

void CExListBox::updateGeometries()
{
    QListWidget::updateGeometries();
    // The horizontal range is the widest measured entry, kept even when the
    // list has been emptied since.
    const int page = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, m_nMaxExtent - page));
    horizontalScrollBar()->setPageStep(page);
    m_leftScrollBar->setPageStep(verticalScrollBar()->pageStep());
    m_leftScrollBar->setSingleStep(verticalScrollBar()->singleStep());
}

void CExListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    placeLeftScrollBar();
}

void CExListBox::placeLeftScrollBar()
{
    const bool needed = m_leftScrollBar->maximum() > m_leftScrollBar->minimum();
    const int width = needed ? m_leftScrollBar->sizeHint().width() : 0;
    // Changing the margins lays the view out again, which comes back here
    // through the viewport's resize: only a real change may do that.
    if (width != m_leftMargin) {
        m_leftMargin = width;
        setViewportMargins(width, 0, 0, 0);
    }
    if (!needed) {
        m_leftScrollBar->setRange(0, 0);
    m_leftScrollBar->hide();
        return;
    }
    const QRect area = viewport()->geometry();
    m_leftScrollBar->setGeometry(area.left() - width, area.top(), width, area.height());
    m_leftScrollBar->show();
}

} // namespace torvane
