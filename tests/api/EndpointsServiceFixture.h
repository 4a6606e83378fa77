#pragma once

// Shared by the endpoint and transport tests: the client of an account of the local service, what one operation
// delivered, and the requests the service logged.
#include "support/EventLoopWaits.h"
#include "api/TwitterClient.h"
#include "platform/MainThread.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceSuite.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>

namespace endpoints {

// What one operation handed to its closures. Written by whichever thread runs the closure, read
// after done.
struct Delivery {
    std::optional<nuvra::api::JSON> json; // plain replies
    int status = 0;
    bool paged = false; // cursor pages
    nuvra::api::JSON items;
    std::optional<QString> previousCursor;
    std::optional<QString> nextCursor;
    bool searched = false; // search results
    nuvra::api::JSON statuses;
    nuvra::api::JSON searchMetadata;
    std::optional<nuvra::api::RequestError> error;
    bool onMainThread = false;
    std::atomic<int> calls{0};

    nuvra::api::TwitterClient::Success success() {
        return [this](const nuvra::api::JSON& value, const nuvra::api::HTTPResponse& response) {
            json = value;
            status = response.statusCode;
            finish();
        };
    }
    nuvra::api::TwitterClient::CursorPageSuccess page() {
        return [this](const nuvra::api::JSON& pageItems, const std::optional<QString>& previous,
                      const std::optional<QString>& next) {
            paged = true;
            items = pageItems;
            previousCursor = previous;
            nextCursor = next;
            finish();
        };
    }
    nuvra::api::TwitterClient::SearchSuccess search() {
        return [this](const nuvra::api::JSON& found, const nuvra::api::JSON& metadata) {
            searched = true;
            statuses = found;
            searchMetadata = metadata;
            finish();
        };
    }
    nuvra::api::TwitterClient::Failure failure() {
        return [this](const nuvra::api::RequestError& e) {
            error = e;
            finish();
        };
    }
    bool wait() {
        return waitFor([this] { return calls.load() > 0; });
    }
    bool succeeded() const { return !error && calls.load() == 1; }
    QString errorText() const { return error ? error->description() : QString(); }

private:
    void finish() {
        onMainThread = nuvra::platform::isMainThread();
        ++calls;
    }
};

inline QStringList stringsAt(const nuvra::api::JSON& array, const char* key) {
    QStringList out;
    const auto elements = array.asArray().value_or(nuvra::api::JSON::Array{});
    for (const nuvra::api::JSON& element : elements)
        out.append(element[key].asString().value_or(QString()));
    return out;
}

class ServiceFixture : public ServiceSuite {
protected:
    static void SetUpTestSuite() { service = startServiceForClient(QString(), 0.001); }
    // Every test starts with new account clients: no wait for a rate limit an earlier test was
    // answered carries over.
    void SetUp() override {
        ServiceSuite::SetUp();
        for (int index = 0; index < 3; ++index)
            nuvra::api::TwitterClient::removeClient(ServiceProcess::account(index).userId);
    }
    // 0 the demo account, 1 ada_lovelace, 2 grace_hopper.
    static std::shared_ptr<nuvra::api::TwitterClient> accountClient(int index = 0) {
        return serviceAccountClient(index);
    }
    // The logged requests to an API path ("users/show.json"), oldest first.
    static QList<QJsonObject> requestsTo(const QString& apiPath) {
        QList<QJsonObject> matching;
        const QString path = QStringLiteral("/1.1/") + apiPath;
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == path)
                matching.append(entry.toObject());
        return matching;
    }
};

// Sample accounts and lists of the service's seed data.
inline const QString kDemo = QStringLiteral("1000000001");
inline const QString kAda = QStringLiteral("1000000002");
inline const QString kGrace = QStringLiteral("1000000003");
inline const QString kZoe = QStringLiteral("1000000004");
inline const QString kReaderOne = QStringLiteral("1000000007");
inline const QString kReaderThree = QStringLiteral("1000000009"); // blocked by the demo account
inline const QString kReaderFour = QStringLiteral("1000000010");  // muted by the demo account
inline const QString kQtFolksList = QStringLiteral("1600000000000000001");
inline const QString kPrivateList = QStringLiteral("1600000000000000002");
inline const QString kEveryoneList = QStringLiteral("1600000000000000003");
inline const QString kMathematicsList = QStringLiteral("1600000000000000004"); // ada's; the demo account follows it

} // namespace endpoints
