// The conversation screen, side by side in one run on the offscreen platform:
// (a) opening a conversation of 2,000 stored messages: from making the screen to its first painted
//     frame (the newest bubbles at the bottom), beside a plain QListView of the same 2,000 texts
//     shown the same way; the goal is the first paint within 2 frames (33 ms);
// (b) a sent message stored on a worker, as a send's reply stores it, and the main thread's turns
//     until the open conversation of 2,000 shows it, the longest of 50; the goal is every turn
//     under 8 ms.
#include "kit/NavigationStack.h"
#include "messages/ConversationViewController.h"
#include "model/Account.h"
#include "model/DirectMessageEvent.h"
#include "model/StoreConfiguration.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/FrameClock.h"
#include "support/PlainTextList.h"
#include "timelines/TimelineUpdaters.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <thread>

using namespace nuvra;

namespace {

constexpr int kMessages = 2000;
constexpr QSize kViewport(480, 800);
const QString kAccountId = QStringLiteral("1000000001");
const QString kPartnerId = QStringLiteral("1000000004");

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString messageText(int i) {
    return i % 3 == 0 ? QStringLiteral("Message %1 with a #tag and a mention of @ada_lovelace").arg(i)
                      : QStringLiteral("Short reply %1").arg(i);
}

model::DirectMessageEvent makeMessage(int i, const model::User& partner) {
    model::DirectMessageEvent message = model::DirectMessageEvent::make();
    message.setAccountId(kAccountId);
    message.setId(QString::number(1000000 + i));
    message.setText(messageText(i));
    message.setDisplayText(messageText(i));
    message.setTimestamp(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60LL * i));
    message.setIncoming(i % 2 == 0);
    message.setRead(true);
    message.setUserId(kPartnerId);
    message.setUser(model::User(partner.object().detached()));
    return message;
}

struct Fixture {
    QTemporaryDir dir;
    store::RealmRef realm;
    model::Account account;
    model::User partner;
    Fixture() {
        store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
            dir.filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
        realm = store::Realm::openDefault();
        account = model::Account::make();
        account.setId(kAccountId);
        account.setName(QStringLiteral("Nuvra Demo"));
        account.setScreenName(QStringLiteral("nuvra_demo"));
        partner = model::User::make();
        partner.setId(kPartnerId);
        partner.setName(QStringLiteral("Zoë Writes"));
        partner.setScreenName(QStringLiteral("zoe_writes"));
        realm->safeWrite([&] {
            for (int i = 0; i < kMessages; ++i)
                realm->add(makeMessage(i, partner).object());
        });
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// Opens the conversation and returns the milliseconds to its first painted frame.
double openConversation(kit::NavigationStack& stack) {
    Fixture& f = fixture();
    QElapsedTimer timer;
    timer.start();
    auto* screen = new messages::ConversationViewController(f.account, f.partner);
    stack.push(screen, false);
    stack.show();
    // What the window shows first: one paint of the stack with the screen on it.
    (void)stack.grab();
    const double ms = timer.nsecsElapsed() / 1e6;
    return screen->tableView()->indexPathsForVisibleRows().isEmpty() ? -1 : ms;
}

void BM_OpenConversation(benchmark::State& state) {
    fixture();
    std::vector<double> opens;
    std::vector<double> plains;
    QStringList texts;
    for (int i = 0; i < kMessages; ++i)
        texts << messageText(i);
    for (auto _ : state) {
        {
            kit::NavigationStack stack;
            stack.resize(kViewport);
            opens.push_back(openConversation(stack));
            settle(20);
        }
        QElapsedTimer timer;
        timer.start();
        PlainTextList plain(texts, kViewport);
        plain.view.scrollToBottom();
        plain.view.show();
        (void)plain.view.grab();
        plains.push_back(timer.nsecsElapsed() / 1e6);
        timelines::removeUpdaters(kAccountId);
        settle(20);
    }
    std::sort(opens.begin(), opens.end());
    std::sort(plains.begin(), plains.end());
    const double open = opens[opens.size() / 2];
    const double plain = plains[plains.size() / 2];
    state.counters["open_ms"] = open;
    state.counters["plain_ms"] = plain;
    state.counters["frames"] = open / (1000.0 / 60.0);
    state.counters["ratio"] = plain > 0 ? open / plain : 0;
}
BENCHMARK(BM_OpenConversation)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SentMessageTurn(benchmark::State& state) {
    Fixture& f = fixture();
    kit::NavigationStack stack;
    stack.resize(kViewport);
    auto* screen = new messages::ConversationViewController(f.account, f.partner);
    stack.push(screen, false);
    stack.show();
    settle(100);
    int next = kMessages;
    double longest = 0, longestCpu = 0;
    double longestPaint = 0;
    for (auto _ : state) {
        // What a send's reply does: the event is stored on a worker (the commit waits for the disk);
        // the store's notification updates the open conversation on the main thread, which lays out
        // the new bubble at the bottom. The main thread's turns until it shows are timed.
        const model::DirectMessageEvent message = makeMessage(next++, f.partner);
        const int shown = screen->tableView()->totalRowCount();
        std::thread([&message] {
            const store::RealmRef realm = store::Realm::openDefault();
            realm->safeWrite([&] { realm->add(message.object()); });
        }).join();
        const QDeadlineTimer deadline(10000);
        while (screen->tableView()->totalRowCount() == shown && !deadline.hasExpired()) {
            FrameClock timer;
            QCoreApplication::processEvents();
            longest = std::max(longest, timer.wallMs());
            longestCpu = std::max(longestCpu, timer.cpuMs());
        }
        if (screen->tableView()->totalRowCount() == shown) {
            state.SkipWithError("the stored message did not reach the conversation");
            break;
        }
        // The frame that shows it, in a turn of its own.
        FrameClock timer;
        (void)stack.grab();
        longestPaint = std::max(longestPaint, timer.wallMs());
    }
    state.counters["longest_turn_ms"] = longest;
    state.counters["longest_turn_cpu_ms"] = longestCpu;
    state.counters["longest_paint_ms"] = longestPaint;
    timelines::removeUpdaters(kAccountId);
}
BENCHMARK(BM_SentMessageTurn)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
