#pragma once

#include <QObject>
#include <QPointer>

namespace nuvra::status {

// A delegate pointer held weakly when the delegate is a QObject (it reads as null once the object
// is gone); a delegate of another kind must outlive the cell or be cleared by its owner.
template <class Delegate>
class WeakDelegate {
public:
    void set(Delegate* delegate) {
        delegate_ = delegate;
        object_ = dynamic_cast<QObject*>(delegate);
        tracked_ = object_ != nullptr;
    }
    Delegate* get() const {
        if (tracked_ && !object_)
            return nullptr;
        return delegate_;
    }

private:
    Delegate* delegate_ = nullptr;
    QPointer<QObject> object_;
    bool tracked_ = false;
};

} // namespace nuvra::status
