// The preview player when no player is built in: a white area exactly on the
// preview rectangle. The movie, colour and zoom calls are kept but show
// nothing, as a missing Flash control would.

#include "app/ShockwaveFlash.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace torvane {

struct CShockwaveflash1::Impl {
    QPointer<QWidget> window;
    QString movie;
    long background = 0xFFFFFF;
    QRect zoom;
};

void CShockwaveflash1::WarmUp() {}

CShockwaveflash1::CShockwaveflash1() : m_impl(std::make_unique<Impl>()) {}

CShockwaveflash1::~CShockwaveflash1()
{
    DestroyWindow();
}

bool CShockwaveflash1::Create(QWidget *parent, const QRect &rect)
{
    DestroyWindow();
    auto *window = new QWidget(parent);
    window->setObjectName(QStringLiteral("Flash Player"));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setGeometry(rect);
    window->show();
    m_impl->window = window;
    return true;
}

bool CShockwaveflash1::IsWindow() const
{
    return !m_impl->window.isNull();
}

void CShockwaveflash1::DestroyWindow()
{
    delete m_impl->window.data();
    m_impl->window.clear();
}

QWidget *CShockwaveflash1::window() const
{
    return m_impl->window.data();
}

void CShockwaveflash1::SetMovie(const QString &path, const PreviewFiles &, bool)
{
    if (IsWindow())
        m_impl->movie = path;
}

void CShockwaveflash1::SetBackgroundColor(long color)
{
    if (IsWindow())
        m_impl->background = color;
}

void CShockwaveflash1::SetZoomRect(long left, long top, long right, long bottom)
{
    if (IsWindow())
        m_impl->zoom = QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

} // namespace torvane
