#pragma once
// Reads that can take long on a large clinic run off the window thread: each job gets a data module of
// its own (own connections, closed when the job ends) and hands its result back to the thread of a
// context object, which keeps painting and taking input meanwhile.
#include "Guarded.h"
#include "UDMServer.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <optional>

namespace DataWorker {

// Runs work(dm) on a worker thread with a data module opened on programDir, then done(result) on the
// thread of context; the result is nullopt when work threw, and the log says why. Nothing reaches a
// context that is gone.
// The job must touch nothing of the window: whatever it needs travels in the captured values.
// The future lets an owner wait for the job before it goes.
template <class T>
QFuture<std::optional<T>> run(QObject *context, const QString &programDir, std::function<T(TDMServer &)> work,
                              std::function<void(std::optional<T>)> done)
{
    auto *watcher = new QFutureWatcher<std::optional<T>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    const QFuture<std::optional<T>> future =
        QtConcurrent::run([programDir, work = std::move(work)]() -> std::optional<T> {
            return Guarded::run("A worker's read", [&] {
                TDMServer dm(programDir, TDMServer::Role::Worker);
                return work(dm);
            });
        });
    watcher->setFuture(future);
    return future;
}

}
