/*
 * Runs the service as a console program with two modes: one writes a sample data file and ends,
 * the other loads a data file and answers HTTP requests until the event loop ends. Data, ids file
 * and port are dealt with in that order before listening starts, so a failure in any of them ends
 * the program with a message on stderr. Once listening, each request goes through one handler to
 * the same service object.
 */
#include "HttpServer.h"
#include "SampleGenerator.h"
#include "ServiceApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace nuvra::service;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nuvra-service"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the service's REST API v1.1 for tests and the demo."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Sample data file (JSON)."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("ids-file"),
                      QStringLiteral("Keeps the last id handed out in FILE: started again with the same file, the "
                                     "service numbers everything above the ids it handed out before."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("generate-sample"), QStringLiteral("Write the sample data file and exit."),
                      QStringLiteral("FILE")});
    parser.process(app);

    // Comes before the check for --data, so a sample can be generated without having a data file
    // yet.
    if (parser.isSet(QStringLiteral("generate-sample"))) {
        QFile out(parser.value(QStringLiteral("generate-sample")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
        out.write(SampleGenerator::generate());
        return 0;
    }
    // A missing --data or a bad port returns 2; failures to open a file, initialise or listen
    // return 1.
    if (!parser.isSet(QStringLiteral("data"))) {
        std::fprintf(stderr, "usage: nuvra-service --port N --data FILE\n");
        return 2;
    }
    QFile data(parser.value(QStringLiteral("data")));
    if (!data.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(data.fileName()));
        return 1;
    }
    ServiceApp service(data.readAll());
    QString error;
    if (!service.init(&error, parser.value(QStringLiteral("ids-file")))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    // The range is checked before the cast to 16 bits: 65536 would wrap to 0 and pick a free port
    // instead of failing.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    // The handler holds the service by reference, so the service must stay declared before the
    // server, which is then destroyed first.
    HttpServer server([&service](const HttpRequest& request) { return service.handle(request); });
    if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Prints the server's own port, since with --port 0 the requested number says nothing about
    // the one picked.
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    // Output to a pipe is buffered, so without the flush a waiting parent process might not see
    // the line while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
