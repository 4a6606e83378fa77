#pragma once

// A composer on screen against the local service: the demo account stored and signed in, a real
// store in a temporary folder, the composer in a window of its own driven by real input.
#include "timelines/TimelinesFixture.h"

#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "model/AttachmentFolder.h"
#include "model/UserMentionEntity.h"

#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

namespace composertest {

using namespace nuvra;
using namespace timelinestest;
using compose_screens::ComposeViewController;

inline const QString kUpdatePath = QStringLiteral("/1.1/statuses/update.json");
inline const QString kUploadPath = QStringLiteral("/1.1/media/upload.json");

class ComposerTest : public ServiceTest {
protected:
    static void SetUpTestSuite() { service = startServiceForClient(QString(), 0.001); }

    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        account_ = model::Account::find(realm(), kDemo);
        ASSERT_FALSE(account_.isNull());
        QDir(model::attachmentsFolder()).removeRecursively();
    }
    void TearDown() override {
        delete window_;
        waitForQueuedWork(); // not an outcome: the deferred deletes of the closed windows run
    }

    // The composer as the content of a window of its own.
    ComposeViewController* open(const std::optional<QString>& text = std::nullopt, const model::Status& inReplyTo = {},
                                const model::Status& quoting = {}) {
        delete window_;
        window_ = new QWidget;
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        composer_ = new ComposeViewController(account_, text, inReplyTo, quoting);
        layout->addWidget(composer_);
        window_->resize(680, 480);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
        QApplication::setActiveWindow(window_);
        return composer_;
    }

    void type(const QString& text) {
        composer_->composeField()->setFocus();
        QTest::keyClicks(composer_->composeField(), text);
    }
    void send() {
        QApplication::setActiveWindow(window_);
        composer_->composeField()->setFocus();
        QTest::keyClick(composer_->composeField(), Qt::Key_Return, Qt::ControlModifier);
    }

    // The parameters of the first status posted, once it has been received.
    QUrlQuery waitForPost() {
        QList<QUrlQuery> posts;
        EXPECT_TRUE(waitFor([&] {
            clock_.advance(std::chrono::milliseconds(100)); // the upload's status checks wait on the clock
            posts = requestsTo(kUpdatePath);
            return !posts.isEmpty();
        }));
        return posts.isEmpty() ? QUrlQuery() : posts.first();
    }

    // Every request the service got, as (path, params) for the upload route.
    static QList<QJsonObject> uploadRequests() {
        QList<QJsonObject> out;
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == kUploadPath) {
                QJsonObject params = entry[QLatin1String("params")].toObject();
                if (params.isEmpty())
                    params = entry[QLatin1String("query")].toObject();
                const QJsonObject fields = entry[QLatin1String("multipart")][QLatin1String("fields")].toObject();
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    params.insert(it.key(), it.value());
                const QJsonArray files = entry[QLatin1String("multipart")][QLatin1String("files")].toArray();
                if (!files.isEmpty())
                    params.insert(QStringLiteral("_filename"), files[0][QLatin1String("filename")].toString());
                params.insert(QStringLiteral("_method"), entry[QLatin1String("method")].toString());
                params.insert(QStringLiteral("_status"), entry[QLatin1String("status")].toInt());
                out.append(params);
            }
        return out;
    }

    static model::User user(const QString& id, const QString& screenName) {
        model::User made = model::User::make();
        made.setId(id);
        made.setScreenName(screenName);
        made.setName(screenName.toUpper());
        return made;
    }

    // A status of "anna" that mentions the given users, in order.
    static model::Status statusMentioning(const QString& id, const QList<model::User>& users) {
        model::Status made = model::Status::make();
        made.setId(id);
        made.setAccountId(kDemo);
        made.setUser(user(QStringLiteral("7"), QStringLiteral("anna")));
        QString text = QStringLiteral("hello");
        for (const model::User& mentioned : users) {
            model::UserMentionEntity mention = model::UserMentionEntity::make();
            mention.setId(mentioned.id());
            mention.setScreenName(mentioned.screenName());
            mention.setName(mentioned.name());
            made.userMentionEntities().append(mention);
            text += QStringLiteral(" @") + mentioned.screenName();
        }
        made.setText(text);
        return made;
    }

    // A picture of the width, as a file the test owns.
    QString pictureFile(int width, const QString& name) {
        QImage image(width, 60, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((width * 7) % 360, 200, 220));
        const QString path = temp_.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QStringList attachmentFiles() const { return QDir(model::attachmentsFolder()).entryList(QDir::Files, QDir::Name); }

    model::Account account_;
    QPointer<QWidget> window_;
    QPointer<ComposeViewController> composer_;
    QTemporaryDir temp_;
};

} // namespace composertest
