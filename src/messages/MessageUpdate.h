#pragma once

#include "api/TwitterClient.h"
#include "compose/Attachment.h"
#include "model/User.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::messages {

// Sends the direct messages of one conversation: uploads the one attachment (with the message
// categories), sends the message event, stores the sent event (replacing a copy a refresh stored
// first) so the conversation, which follows the store, shows it, and reports failures on the
// "ConversationViewController_messageError" banner. A send that does not go is kept in the store as
// an UnsentDirectMessage with its text and attachment, whether or not its screen is still there,
// until a later send of it goes or the user deletes it. Main thread; the work is asynchronous and
// never blocks a thread.
class MessageUpdate : public std::enable_shared_from_this<MessageUpdate> {
public:
    // recipient: the conversation's other user as the screen has it; linked to the sent message
    // when the store holds no copy of that user.
    MessageUpdate(QString accountId, std::shared_ptr<api::TwitterClient> client, const model::User& recipient);

    const QString& accountId() const { return accountId_; }
    const QString& recipientId() const { return recipientId_; }
    const QString& recipientScreenName() const { return recipientScreenName_; }

    // How a send ended. sent: the service accepted the message (also when its reply could not be
    // read or stored: it then arrives with the next refresh); refused: the service answered the
    // send itself with a client error (4xx), so sending it again as it is would be refused again;
    // failed: the upload failed, or the send did not reach the service or met a fault there.
    enum class Outcome { sent, refused, failed };
    // How a send ended, and the key of the stored unsent message that keeps it when it did not go
    // (none when it went, or when the store could not keep it). Runs exactly once, on the main
    // thread.
    using Completion = std::function<void(Outcome outcome, const std::optional<QString>& unsentKey)>;
    // Returns at once. unsentKey: the stored unsent message this sends again, deleted once it goes
    // and marked as failed again otherwise.
    void send(const QString& text, const std::optional<compose::Attachment>& attachment, Completion completion,
              const std::optional<QString>& unsentKey = std::nullopt);
    // Whether a send of that stored unsent message is under way (its conversations leave it out).
    static bool isSending(const QString& unsentKey);

    // The banner text for a refused send.
    static QString refusalText(const api::RequestError& error, const QString& recipientScreenName);

private:
    struct Work;
    void sendEvent(const std::shared_ptr<Work>& work, const std::optional<QString>& mediaId);
    void accepted(const std::shared_ptr<Work>& work, const api::JSON& reply);
    // Stores the sent event on a worker (a write waits for the disk to flush it), then finishes.
    void storeAndFinish(const std::shared_ptr<Work>& work, const api::JSON& event,
                        const std::optional<model::User>& user);
    void finish(const std::shared_ptr<Work>& work, Outcome outcome, const std::optional<QString>& bannerText);
    // Deletes the unsent message once sent, or keeps the failed send (anew or marked failed again);
    // returns its key when one is kept.
    std::optional<QString> keepUnsent(const Work& work, Outcome outcome) const;

    QString accountId_;
    std::shared_ptr<api::TwitterClient> client_;
    QString recipientId_;
    QString recipientScreenName_;
    model::User recipient_;
};

} // namespace nuvra::messages
