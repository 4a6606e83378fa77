#include "kit/KitAccessibility.h"

#include "kit/AccessibleFactories.h"

#include "kit/BottomSheet.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/FocusRing.h"
#include "kit/ImageView.h"
#include "kit/PagerView.h"
#include "kit/Popover.h"
#include "kit/RichTextView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <type_traits>

namespace nuvra::kit {

namespace {

// What setAccessiblePress or setAccessibleText gave a widget: kept in a child of it, found by its
// name.
class PressBehaviour : public QObject {
public:
    PressBehaviour(QWidget* widget, QAccessible::Role role, std::function<void()> press,
                   std::function<std::optional<bool>()> checked, std::function<QString()> text)
        : QObject(widget), role(role), press(std::move(press)), checked(std::move(checked)), text(std::move(text)) {
        setObjectName(QLatin1String(kObjectNameOf));
    }
    static constexpr const char* kObjectNameOf = "nuvraAccessiblePress";
    static PressBehaviour* of(const QObject* object) {
        return object->findChild<PressBehaviour*>(QLatin1String(kObjectNameOf), Qt::FindDirectChildrenOnly);
    }

    QAccessible::Role role;
    std::function<void()> press;
    std::function<std::optional<bool>()> checked;
    std::function<QString()> text;
    // Its parts only draw its face: it reads as one node.
    bool whole = false;
};

// What a row or tile reads as when it names nothing itself: the texts on it, in order.
QString textsOf(const QWidget& widget) {
    QStringList texts;
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&widget))
            continue;
        if (const auto* rich = qobject_cast<const RichTextView*>(child)) {
            if (!rich->text().isEmpty())
                texts.append(rich->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(child)) {
            if (!label->text().isEmpty())
                texts.append(label->text());
        } else if (const PressBehaviour* own = PressBehaviour::of(child); own && own->text) {
            if (const QString text = own->text(); !text.isEmpty())
                texts.append(text);
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// A widget that only places others or paints: a plain container with no name, role or keyboard
// stop of its own. A screen reader would hear it as an unnamed filler around what it holds.
bool placesOnly(const QWidget& widget) {
    if (!widget.accessibleName().isEmpty() || widget.focusPolicy() != Qt::NoFocus || PressBehaviour::of(&widget))
        return false;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget));
    return face && face->role() == QAccessible::Client;
}

// The shown children of a row, tile or group as a screen reader should find them: a container
// that only places others gives way to what it holds.
QList<QWidget*> readableChildren(const QWidget& widget) {
    QList<QWidget*> children;
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisibleTo(&widget) || qobject_cast<FocusRing*>(child))
            continue;
        // An icon beside a row's text (a label showing only a picture, named by nothing) says nothing
        // the text does not; a placeholder with nothing in it now (an accessory not shown) says
        // nothing at all.
        if (const auto* label = qobject_cast<QLabel*>(child);
            label && label->text().isEmpty() && label->accessibleName().isEmpty())
            continue;
        if (placesOnly(*child))
            children += readableChildren(*child);
        else
            children.append(child);
    }
    return children;
}

// The accessible names of widgets, in order, those without one left out.
QString namesOf(const QList<QWidget*>& widgets) {
    QStringList names;
    for (QWidget* widget : widgets)
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget))
            if (const QString name = face->text(QAccessible::Name); !name.isEmpty())
                names.append(name);
    return names.join(QLatin1Char('\n'));
}

// An interface whose children are its widget's readable children.
template <class Base>
class FlatAccessible : public Base {
public:
    using Base::Base;
    int childCount() const override { return int(readableChildren(*this->widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = readableChildren(*this->widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() && child->object()->isWidgetType()
                   ? int(readableChildren(*this->widget()).indexOf(static_cast<QWidget*>(child->object())))
                   : -1;
    }
};

QString nameOr(const QWidget& widget, const QString& fallback) {
    return widget.accessibleName().isEmpty() ? fallback : widget.accessibleName();
}

// A table or collection: a list whose children are the rows or tiles that have a widget, after
// a table's header view and before its footer view while they are shown (a profile's banner and
// name are its table's header).
template <class View, class Cell>
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

    QList<QWidget*> children() const {
        auto* view = static_cast<View*>(widget());
        QList<QWidget*> shown;
        const auto add = [&](QWidget* child) {
            if (!child || !child->isVisible())
                return;
            if (placesOnly(*child))
                shown += readableChildren(*child);
            else
                shown.append(child);
        };
        if constexpr (std::is_same_v<View, TableView>)
            add(view->headerView());
        for (Cell* cell : view->visibleCells())
            shown.append(cell);
        if constexpr (std::is_same_v<View, TableView>)
            add(view->footerView());
        return shown;
    }
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = children();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() && child->object()->isWidgetType()
                   ? int(children().indexOf(static_cast<QWidget*>(child->object())))
                   : -1;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

// A row or tile: an item of its list, read by its texts, pressed as a click on it opens it.
template <class Cell>
class ItemAccessible : public QAccessibleWidget {
public:
    explicit ItemAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ListItem) {}

    QAccessibleInterface* parent() const override {
        if (QWidget* list = owner())
            return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // A row of a form that shows no text of its own reads as the controls it holds.
            const QString texts = textsOf(*widget());
            return nameOr(*widget(), texts.isEmpty() ? namesOf(readableChildren(*widget())) : texts);
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<Cell*>(widget())->isSelected();
        return state;
    }
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override {
        if (action == pressAction())
            press();
        else
            QAccessibleWidget::doAction(action);
    }

protected:
    QWidget* owner() const {
        QWidget* viewport = widget()->parentWidget();
        return viewport ? viewport->parentWidget() : nullptr;
    }
    virtual void press() = 0;
};

class TableCellAccessible : public FlatAccessible<ItemAccessible<TableViewCell>> {
public:
    using FlatAccessible::FlatAccessible;

protected:
    void press() override {
        auto* table = qobject_cast<TableView*>(owner());
        auto* cell = static_cast<TableViewCell*>(widget());
        const auto path = table ? table->indexPathForCell(cell) : std::nullopt;
        if (!path || (table->delegate() && !table->delegate()->shouldSelectRow(*table, *path)))
            return;
        table->selectRow(path);
        if (table->delegate())
            table->delegate()->didSelectRow(*table, *path);
    }
};

class CollectionCellAccessible : public FlatAccessible<ItemAccessible<CollectionViewCell>> {
public:
    using FlatAccessible::FlatAccessible;

protected:
    void press() override {
        auto* view = qobject_cast<CollectionView*>(owner());
        auto* cell = static_cast<CollectionViewCell*>(widget());
        const auto path = view ? view->indexPathForCell(cell) : std::nullopt;
        if (!path || (view->delegate() && !view->delegate()->shouldSelectItem(*view, *path)))
            return;
        view->selectItem(path);
        if (view->delegate())
            view->delegate()->didSelectItem(*view, *path);
    }
};

// A link of a rich-text view: pressing it is a tap on it.
class LinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LinkAccessible(RichTextView* view, int index) : view_(view), index_(index) {}

    bool isValid() const override { return view_ && link().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.linked = true;
        state.focusable = view_ && view_->linksTakeFocus();
        state.focused = view_ && view_->focusedLink() == index_;
        return state;
    }
    QString text(QAccessible::Text t) const override {
        const auto found = link();
        if (!found)
            return {};
        if (t == QAccessible::Name)
            return view_->text().mid(found->start, found->end - found->start);
        if (t == QAccessible::Value)
            return found->value;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!view_)
            return {};
        const QList<QRect> rects = view_->linkRects(index_);
        QRect local = rects.isEmpty() ? view_->rect() : rects.first();
        for (const QRect& rect : rects)
            local |= rect;
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (const auto found = link(); found && action == pressAction())
            emit view_->linkTapped(found->value);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<TextLink> link() const {
        if (!view_)
            return std::nullopt;
        const auto& runs = view_->attributedText().links().runs();
        if (index_ < 0 || index_ >= int(runs.size()))
            return std::nullopt;
        const auto& run = runs[size_t(index_)];
        return TextLink{run.start, run.end, run.value};
    }

    QPointer<RichTextView> view_;
    int index_;
};

class RichTextAccessible : public QAccessibleWidget {
public:
    explicit RichTextAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    ~RichTextAccessible() override {
        for (QAccessible::Id id : std::as_const(linkIds_))
            QAccessible::deleteAccessibleInterface(id);
    }

    RichTextView* view() const { return static_cast<RichTextView*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOr(*widget(), view()->text());
        return QAccessibleWidget::text(t);
    }
    // The link the keys are on has the focus, not the text around it: a reader follows one node.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (view()->linksTakeFocus()) {
            state.focusable = false;
            state.focused = false;
        }
        return state;
    }
    QAccessibleInterface* focusChild() const override {
        const std::optional<int> focused = view()->focusedLink();
        return focused ? child(*focused) : nullptr;
    }
    int childCount() const override { return int(view()->attributedText().links().runs().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // One interface per link index, registered so the accessibility bridge can refer to it.
        while (linkIds_.size() <= index)
            linkIds_.append(QAccessible::registerAccessibleInterface(new LinkAccessible(view(), int(linkIds_.size()))));
        return QAccessible::accessibleInterface(linkIds_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < linkIds_.size(); ++i)
            if (QAccessible::accessibleInterface(linkIds_[i]) == child)
                return i;
        return -1;
    }

private:
    mutable QList<QAccessible::Id> linkIds_;
};

class NamedAccessible : public FlatAccessible<QAccessibleWidget> {
public:
    NamedAccessible(QWidget* widget, QAccessible::Role role, QString fallback)
        : FlatAccessible(widget, role), fallback_(std::move(fallback)) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOr(*widget(), fallback_);
        return QAccessibleWidget::text(t);
    }

private:
    QString fallback_;
};

// The focus ring over a control: the control's focused state says it all, so a screen reader finds
// no node of its own there (it would read as an unnamed filler).
class FocusRingAccessible : public QAccessibleWidget {
public:
    explicit FocusRingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Whitespace) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// A plain widget, a scroll area or a window: what it holds reads as its children, the layers that
// only place them left out (see placesOnly). A plain widget whose focus is another's (the field a
// search bar's focus goes to, the scroll area a viewport is a text editor's) does not say it is
// focused, so a screen reader follows one node; one that shows nothing a reader could be told of
// (an empty layer, a text editor's viewport) reads as not shown.
class PlainAccessible : public FlatAccessible<QAccessibleWidget> {
public:
    explicit PlainAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client)
        : FlatAccessible(widget, role) {}
    // A widget made before it was placed in its window (a window's content) keeps its interface.
    QAccessible::Role role() const override {
        return widget()->isWindow() && QAccessibleWidget::role() == QAccessible::Client ? QAccessible::Window
                                                                                        : QAccessibleWidget::role();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QWidget* own = widget();
        const auto* area = qobject_cast<const QAbstractScrollArea*>(own->parentWidget());
        if (own->focusProxy() || (area && area->viewport() == own))
            state.focused = false;
        if (!own->isWindow() && placesOnly(*own) && readableChildren(*own).isEmpty())
            state.invisible = true;
        return state;
    }
};

class PressableAccessible : public FlatAccessible<QAccessibleWidget> {
public:
    PressableAccessible(QWidget* widget, PressBehaviour* behaviour)
        : FlatAccessible(widget, behaviour->role), behaviour_(behaviour) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOr(*widget(), behaviour_ && behaviour_->text ? behaviour_->text() : textsOf(*widget()));
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return behaviour_ && behaviour_->whole ? 0 : FlatAccessible::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return behaviour_ && behaviour_->whole ? nullptr : FlatAccessible::child(index);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const std::optional<bool> checked =
            behaviour_ && behaviour_->checked ? behaviour_->checked() : std::optional<bool>();
        if (checked) {
            state.checkable = true;
            state.checked = *checked;
        }
        return state;
    }
    QStringList actionNames() const override {
        const QStringList own = behaviour_ && behaviour_->press ? QStringList(pressAction()) : QStringList();
        return own + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && behaviour_ && behaviour_->press && widget()->isEnabled())
            behaviour_->press();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QPointer<PressBehaviour> behaviour_;
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (PressBehaviour* behaviour = PressBehaviour::of(object))
        return new PressableAccessible(widget, behaviour);
    if (className == QLatin1String(FocusRing::staticMetaObject.className()))
        return new FocusRingAccessible(widget);
    if (className == QLatin1String(TableView::staticMetaObject.className()))
        return new ListAccessible<TableView, TableViewCell>(widget);
    if (className == QLatin1String(TableViewCell::staticMetaObject.className()))
        return new TableCellAccessible(widget);
    if (className == QLatin1String(CollectionView::staticMetaObject.className()))
        return new ListAccessible<CollectionView, CollectionViewCell>(widget);
    if (className == QLatin1String(CollectionViewCell::staticMetaObject.className()))
        return new CollectionCellAccessible(widget);
    if (className == QLatin1String(RichTextView::staticMetaObject.className()))
        return new RichTextAccessible(widget);
    if (className == QLatin1String(ImageView::staticMetaObject.className()))
        return new NamedAccessible(widget, QAccessible::Graphic, QObject::tr("Image"));
    if (className == QLatin1String(Popover::staticMetaObject.className()))
        return new NamedAccessible(widget, QAccessible::Dialog, QObject::tr("Popover"));
    if (className == QLatin1String(BottomSheet::staticMetaObject.className()))
        return new NamedAccessible(widget, QAccessible::Dialog, QObject::tr("Sheet"));
    // The arrow keys page it: a list of pages, the shown one its child.
    if (className == QLatin1String(PagerView::staticMetaObject.className()))
        return new NamedAccessible(widget, QAccessible::List, QObject::tr("Pages"));
    // Holders whose layers are left out of what a reader finds.
    if (className == QLatin1String("QMainWindow"))
        return new PlainAccessible(widget, QAccessible::Window);
    if (className == QLatin1String("QDialog"))
        return new PlainAccessible(widget, QAccessible::Dialog);
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea"))
        return new PlainAccessible(widget);
    // Reached only by a widget no other interface is for.
    if (className == QLatin1String("QWidget"))
        return new PlainAccessible(widget);
    return nullptr;
}

} // namespace

namespace {

void setBehaviour(QWidget* widget, QAccessible::Role role, std::function<void()> press,
                  std::function<std::optional<bool>()> checked, std::function<QString()> text) {
    installAccessibleFactories();
    if (PressBehaviour* old = PressBehaviour::of(widget))
        delete old;
    new PressBehaviour(widget, role, std::move(press), std::move(checked), std::move(text));
}

} // namespace

void setAccessiblePress(QWidget* widget, QAccessible::Role role, std::function<void()> press,
                        std::function<std::optional<bool>()> checked) {
    setBehaviour(widget, role, std::move(press), std::move(checked), {});
    // An interface made before (for a name set earlier, or for the behaviour this one replaces,
    // whose role it keeps) gives way to the new one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

bool pressOnKey(QKeyEvent* event, const std::function<void()>& press) {
    const int key = event->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) || !press)
        return false;
    event->accept();
    press();
    return true;
}

void setAccessibleText(QWidget* widget, std::function<QString()> text) {
    setBehaviour(widget, QAccessible::StaticText, {}, {}, std::move(text));
}

void setAccessibleWhole(QAbstractButton* button) {
    setAccessiblePress(
        button, QAccessible::PushButton, [button] { button->click(); },
        [button]() -> std::optional<bool> {
            return button->isCheckable() ? std::optional<bool>(button->isChecked()) : std::nullopt;
        });
    PressBehaviour::of(button)->whole = true;
}

namespace {

[[maybe_unused]] const bool kKitFactoryAdded = addAccessibleFactory(kitFactory);

} // namespace

} // namespace nuvra::kit
