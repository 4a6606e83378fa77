#pragma once

#include "kit/AttributedText.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace nuvra::kit {

// What a text's picture is drawn from on a text layout worker: the text and what breaks it into
// lines (the font as a description the worker rebuilds it from, see TextMetricsCache), the colours
// of its ranges and its base colour, and the picture's fill, size and format.
struct TextPictureRequest {
    QString text;
    QString font;
    qreal lineSpacing = 0;
    int maximumLineCount = 0;
    int width = 0;
    TextRuns<QColor> colours;
    int visibleLength = 0;
    QColor base;
    QColor fill; // invalid: transparent
    QSize pixels;
    qreal devicePixelRatio = 1;
};

// A text's picture drawn on a worker while the main thread goes on with its own work (the rest of
// a theme or text-size change), then taken by the view that paints it. A view that needs its
// picture before a worker has finished it draws it itself and the job is dropped: the main thread
// never waits for a worker.
class TextPictureJob {
public:
    // The picture the request's text makes, once a worker has drawn it; none (and the job is
    // dropped) before that, or when the worker's lines differ from the main thread's: then the view
    // draws it itself.
    std::optional<QImage> take();
    // Drops the job; a worker that draws it already throws its picture away.
    void cancel();

    // Draws the request's picture on the calling thread: what a worker does.
    static std::optional<QImage> draw(const TextPictureRequest& request);
    // The formats of the pictures a view keeps (the screen's opaque format where the fill is opaque),
    // so that a worker's picture becomes a view's pixmap without a conversion. Main thread.
    static QImage::Format pictureFormat(bool opaque);

private:
    friend class TextPictures;
    enum class State { queued, drawing, done, dropped };
    void run();

    TextPictureRequest request_;
    std::mutex mutex_;
    State state_ = State::queued;
    std::optional<QImage> picture_;
};

// Hands text pictures to the text layout workers (main thread). A view's job is held back while
// that view is still being changed (a theme change sets a text's link colour, background and
// colour one after the other): it goes to a worker once another view hands one over, or once a
// view takes its picture.
class TextPictures {
public:
    // A job for the request, started or held back as above; `owner` tells one view's jobs from another's.
    static std::shared_ptr<TextPictureJob> start(const void* owner, TextPictureRequest request);
    // Starts the job held back, if any.
    static void flush();
    // Whether pictures are drawn on the workers (on by default where the process has more than one
    // core; off, every view draws its own).
    static void setEnabled(bool enabled);
    static bool isEnabled();
    // Pictures the workers have drawn for views still waiting for them, and those of them a view
    // has shown, since the start.
    static int drawnCount();
    static int takenCount();
};

} // namespace nuvra::kit
