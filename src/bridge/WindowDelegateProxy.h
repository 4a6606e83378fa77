#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

namespace nuvra::bridge {

// Stands between a window and the delegate that may refuse its close: a user's close asks the
// delegate's windowShouldClose(); a delegate that is gone lets the window close.
class WindowDelegateProxy : public QObject {
    Q_OBJECT
public:
    WindowDelegateProxy(QWindow* window, QObject* delegate);
    ~WindowDelegateProxy() override;

    QObject* delegate() const { return delegate_; }
    bool windowShouldClose() const;

    // The bridge's own close passes without asking.
    static constexpr const char* kForceCloseProperty = "duskportForceClose";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
    QPointer<QObject> delegate_;
};

} // namespace nuvra::bridge
