#pragma once

#include <QWidget>

namespace nuvra::bridge {

class Duskport;

// A translucent sidebar material behind a window's content. It follows the application's window
// appearance: "l" light, "d" dark, anything else its window's palette.
class SidebarEffectView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarEffectView(Duskport* bridge, QWidget* parent);

    enum class Appearance { inherited, light, dark };
    Appearance appearance() const { return appearance_; }
    void updateTheme(const QString& name, const QVariantMap& userInfo);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance appearance_ = Appearance::inherited;
};

} // namespace nuvra::bridge
