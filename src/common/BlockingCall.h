#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>
#include <utility>

// Runs `f` on the thread of `context` and waits for its result. On that
// thread itself it is a plain call. The other thread must be running its
// event loop (or processing events while it waits), else this blocks.
template <typename F> auto CallBlocking(QObject* context, F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (!context || QThread::currentThread() == context->thread()) return f();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
            context, [&f] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        R result{};
        QMetaObject::invokeMethod(
            context, [&f, &result] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
