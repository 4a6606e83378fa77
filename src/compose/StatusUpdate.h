#pragma once

#include "api/RequestError.h"
#include "api/TwitterClient.h"
#include "compose/Attachment.h"
#include "model/Account.h"
#include "model/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace nuvra::compose {

// One tweet on its way: the uploads of its attachments side by side, then the status. It keeps
// itself alive until its outcome has been announced ("statusPosted" or "statusUpdateError" on
// the default notification centre, on the main thread). A post that fails at any step is kept as
// a draft of its account, attachments included, so nothing typed is lost; the banner's text says
// which step failed. Exported videos are removed when the post ends, either way.
class StatusUpdate : public std::enable_shared_from_this<StatusUpdate> {
public:
    static std::shared_ptr<StatusUpdate> make(const model::Account& account, const QString& text,
                                              const QList<Attachment>& media, const model::Status& inReplyTo,
                                              const std::optional<QStringList>& excludeRecipients,
                                              const model::Status& quoting);

    const QString& text() const { return text_; }
    const QList<Attachment>& media() const { return media_; }
    const std::optional<QString>& inReplyToId() const { return inReplyToId_; }
    const std::optional<QUrl>& quotingUrl() const { return quotingUrl_; }
    const std::optional<QStringList>& excludeRecipients() const { return excludeRecipients_; }
    const QString& accountId() const { return accountId_; }

    // The parameters of the status, with the media ids in the order of the attachments.
    api::PostStatusOptions postOptions(const QStringList& mediaIds) const;

    // Starts the work and returns at once. Main thread.
    void post();

    // The client used; tests give one of their own (with a service address of theirs).
    void setClient(std::shared_ptr<api::TwitterClient> client) { client_ = std::move(client); }

private:
    StatusUpdate() = default;
    struct Work;
    void uploadsEnded(const std::shared_ptr<Work>& work);
    void fail(const std::shared_ptr<Work>& work, const QString& step, const std::optional<api::RequestError>& error);
    void finish(const std::shared_ptr<Work>& work);
    void saveDraft() const;

    QString text_;
    QList<Attachment> media_;
    std::optional<QString> inReplyToId_;
    std::optional<QUrl> quotingUrl_;
    std::optional<QStringList> excludeRecipients_;
    QString accountId_;
    model::Status inReplyTo_; // detached copies, for the draft of a failed post
    model::Status quoting_;
    std::shared_ptr<api::TwitterClient> client_;
};

} // namespace nuvra::compose
