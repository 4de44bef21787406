// A stand-in D-Bus service for the tests that run on a private session bus
// (frame/tests/run_with_session_bus.sh): the object answers on a thread of its own, so that a
// blocking call of the code under test is answered too, under a well-known name and path on a
// connection of its own, and is taken off the bus again when the stand-in goes.
#pragma once

#include "app/thread_marks.hpp"

#include <QDBusConnection>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

namespace nortavine::desktop::scene_support {

// The private session bus of run_with_session_bus.sh is there.
inline bool private_session_bus() { return qgetenv("NORTAVINE_TEST_SESSION_BUS") == "1"; }

template <class Service>
class BusService {
public:
    BusService(QString name, QString path, QString connection)
        : name_(std::move(name)), path_(std::move(path)), connection_(std::move(connection)), service_(new Service()) {
        // The thread's last step, on it: what it did to the object is seen as done before the
        // wait below returns (Qt's wait is out of ThreadSanitizer's sight).
        QObject::connect(&thread_, &QThread::finished, &thread_, [this] { thread_marks::release(&thread_); },
                         Qt::DirectConnection);
        thread_.start();
        service_->moveToThread(&thread_);
    }
    ~BusService() {
        QDBusConnection bus(connection_);
        if (bus.isConnected()) {
            bus.unregisterService(name_);
            bus.unregisterObject(path_);
        }
        QDBusConnection::disconnectFromBus(connection_);
        thread_.quit();
        thread_.wait();
        thread_marks::acquire(&thread_);
        delete service_;
    }
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    Service& service() { return *service_; }
    Service* operator->() { return service_; }

    // Takes the name on the session bus; until then the code under test finds no service.
    ::testing::AssertionResult serve() {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_);
        if (!bus.isConnected()) return ::testing::AssertionFailure() << "no session bus";
        if (!bus.registerObject(path_, service_, QDBusConnection::ExportAllSlots))
            return ::testing::AssertionFailure() << "the object could not be registered";
        if (!bus.registerService(name_)) return ::testing::AssertionFailure() << "the name could not be taken";
        return ::testing::AssertionSuccess();
    }

private:
    QString name_;
    QString path_;
    QString connection_;
    QThread thread_;
    Service* service_;
};

} // namespace nortavine::desktop::scene_support
