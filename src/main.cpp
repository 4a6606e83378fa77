#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nuvra"));
    QApplication::setApplicationName(QStringLiteral("Nuvra"));
    QLabel window(QStringLiteral("Nuvra"));
    window.resize(480, 320);
    window.show();
    return app.exec();
}
