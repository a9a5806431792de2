#pragma once
// The preview player over the window's preview area. It has a player window
// only between a selection and the next one.

#include "app/PreviewFiles.h"

#include <QRect>
#include <QString>

#include <memory>

class QWidget;

namespace torvane {

class CShockwaveflash1 {
public:
    CShockwaveflash1();
    ~CShockwaveflash1();
    CShockwaveflash1(const CShockwaveflash1 &) = delete;
    CShockwaveflash1 &operator=(const CShockwaveflash1 &) = delete;

    // Starts the player hidden at start-up (after the application object),
    // so that the first movie shows quickly.
    static void WarmUp();

    // Creates the player window over `rect` (parent's client coordinates).
    bool Create(QWidget *parent, const QRect &rect);
    bool IsWindow() const;
    void DestroyWindow();
    // The player window while it exists, else nullptr.
    QWidget *window() const;

    // Loads the movie file and plays it from its first frame; the files it
    // asks for by relative URL come from `files`. A movie whose header lies
    // about its length plays from a copy with the length corrected.
    void SetMovie(const QString &path, const PreviewFiles &files = {}, bool headerLies = false);
    // 0xRRGGBB behind and around the movie.
    void SetBackgroundColor(long color);
    // Shows the frame rectangle (twips) fitted into the player window.
    void SetZoomRect(long left, long top, long right, long bottom);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace torvane
