#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace nuvra::kit {

// A context menu with a preview: the menu pops up at a point and the preview shows in a frame
// beside it (right of the menu, or left when there is no room). A click on the preview commits it:
// committed() is emitted with the preview, which the receiver then owns; otherwise the preview is
// deleted with the presenter when the menu closes. Takes ownership of both; deletes itself when
// closed.
class PreviewMenu : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kPreviewSize{320, 400};

    PreviewMenu(QMenu* menu, QWidget* preview, QWidget* parent);
    ~PreviewMenu() override;

    void popup(const QPoint& globalPosition);
    // Colours for the menu and the preview's frame (they are windows of their own, so they do not
    // take their parent's palette by themselves).
    void setPalette(const QPalette& palette);
    QMenu* menu() const { return menu_; }
    QWidget* previewFrame() const { return frame_; }
    QWidget* preview() const { return preview_; }
    // Commits as a click on the preview does.
    void commit();
    // Where a preview of that size goes beside a menu, all of it inside the screen's available area.
    static QRect previewGeometry(const QRect& menu, const QRect& available, QSize size);

signals:
    void committed(QWidget* preview);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMenu> menu_;
    // The menu as the sender of the events filtered, compared only: they go on while the menu is
    // being destroyed, when it is a QMenu no more.
    const QObject* filteredMenu_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> preview_;
    bool committed_ = false;
};

} // namespace nuvra::kit
