#pragma once

#include "model/DirectMessageEvent.h"
#include "model/User.h"

namespace nuvra::messages {

class MessagesView;

// What the conversation list asks of the column it sits in.
class MessagesViewDelegate {
public:
    virtual ~MessagesViewDelegate() = default;
    // The account avatar of an undocked list was clicked.
    virtual void didTapAvatar(MessagesView* view) = 0;
    // A row was clicked; the host opens the conversation with the message's partner.
    virtual void didSelectConversation(MessagesView* view, const model::DirectMessageEvent& message) = 0;
    // A user was picked in the people picker.
    virtual void showConversation(MessagesView* view, const model::User& user) = 0;
    // A row's avatar was clicked.
    virtual void showUser(MessagesView* view, const model::User& user) = 0;
};

} // namespace nuvra::messages
