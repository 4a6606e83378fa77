// The floor of any Qt Widgets program's start: one QMainWindow with a label, as large as the
// application's main window. Once the label has been painted it writes "first-paint" as a line to
// standard output and quits, as the application does under NUVRA_QUIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("first-paint\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Hello"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    FirstPaint probe;
    label->installEventFilter(&probe);
    window.resize(1300, 860);
    window.show();
    return app.exec();
}
