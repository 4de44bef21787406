// The Secret Service backend. All libsecret and GDBus work happens on one thread of ours that
// runs a private GMainContext and drives libsecret's asynchronous API. Callers post a call to
// it and wait with a deadline; at the deadline the call's GCancellable is cancelled and the
// caller gets an error, so a store that never answers cannot hang the application.
#include "nortavine/system/credential_store.hpp"

#include <fmt/core.h>
#include <libsecret/secret.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

namespace nortavine {
namespace {

constexpr const char* application_id = "nortavine";
constexpr const char* timed_out_text = "the credential store did not answer in time";
constexpr guint stop_grace_ms = 1000; // how long shutdown waits for cancelled calls to return

const SecretSchema* credential_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.nortavine.Credential";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Attributes selecting our items; with a name, the one entry of that name.
GHashTable* make_attributes(const std::string* name) {
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("application"), g_strdup(application_id));
    if (name) {
        g_hash_table_insert(attributes, g_strdup("name"), g_strdup(name->c_str()));
    }
    return attributes;
}

// Turns a GError into our error (and frees it). GError texts carry no secret: the secret
// only ever travels inside the encrypted session's values.
CredentialError failure(std::string_view doing, GError* error) {
    std::string text = "unknown error";
    if (error) {
        g_dbus_error_strip_remote_error(error);
        text = error->message;
        g_error_free(error);
    }
    return CredentialError{fmt::format("{}: {}", doing, text)};
}

enum class Op { Read, Write, Remove, List, Probe };

struct Call {
    Call(Op o, std::string_view n, std::string_view s) : op(o), name(n), secret(s) {}
    ~Call() { g_object_unref(cancellable); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    const Op op;
    const std::string name; // entry name, or the prefix of a list
    std::string secret;     // Write only
    GCancellable* const cancellable = g_cancellable_new();

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<CredentialError> error;   // set when the call failed
    std::optional<std::string> secret_read; // Read
    std::vector<std::string> names;         // List
};

} // namespace

class SecretServiceStore::Worker {
public:
    Worker() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
        thread_ = std::thread([this] { thread_main(); });
    }

    ~Worker() {
        post([this] { stop(); });
        thread_.join();
        g_object_unref(connecting_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs a call on the thread and waits for it at most `bound`; on success its results are in
    // the call.
    std::expected<void, CredentialError> run(const std::shared_ptr<Call>& call, std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        post([this, call] {
            queue_.push_back(call);
            start_next();
        });
        std::unique_lock lock(call->mutex);
        if (!call->finished.wait_until(lock, deadline, [&] { return call->done; })) {
            lock.unlock();
            // Cancelled on the thread, so libsecret is only ever touched there.
            post([this, call] {
                g_cancellable_cancel(call->cancellable);
                abandon(call);
            });
            return std::unexpected(CredentialError{timed_out_text});
        }
        if (call->error) {
            return std::unexpected(std::move(*call->error));
        }
        return {};
    }

private:
    // One asynchronous step in flight: the call it serves and what to do with its result.
    struct Step {
        Worker* worker;
        std::shared_ptr<Call> call;
        std::function<void(GObject*, GAsyncResult*, bool current)> then;
    };

    static void on_ready(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Step> step(static_cast<Step*>(data));
        Worker& worker = *step->worker;
        --worker.in_flight_;
        // A step whose call was abandoned still finishes its result (to free it) but goes no further.
        step->then(source, result, step->call == worker.current_);
        worker.maybe_quit();
    }

    gpointer step(std::function<void(GObject*, GAsyncResult*, bool)> then) {
        ++in_flight_;
        return new Step{this, current_, std::move(then)};
    }

    void post(std::function<void()> task) {
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(task)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    void thread_main() {
        pthread_setname_np(pthread_self(), "nortavine-creds");
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        drop_service();
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    // Calls run one at a time, in the order they were posted.
    void start_next() {
        while (!current_ && !queue_.empty() && !stopping_) {
            current_ = std::move(queue_.front());
            queue_.pop_front();
            if (g_cancellable_is_cancelled(current_->cancellable)) {
                current_.reset(); // its caller has given up already
                continue;
            }
            advance();
        }
    }

    // Connects when needed, then performs the current call.
    void advance() {
        Call& call = *current_;
        if (!connection_) {
            // libsecret's proxies always live on the session bus connection of the process.
            // That connection is made once and shared by every caller of g_bus_get: it is not
            // cancelled with a call that gives up (the calls after it would all be handed the
            // cancellation of its making), only when the store closes.
            g_bus_get(G_BUS_TYPE_SESSION, connecting_, on_ready,
                      step([this](GObject*, GAsyncResult* result, bool current) {
                          GError* error = nullptr;
                          GDBusConnection* connection = g_bus_get_finish(result, &error);
                          if (!current) {
                              if (connection) {
                                  g_object_unref(connection);
                              }
                              g_clear_error(&error);
                          } else if (!connection) {
                              complete(failure("connecting to the session bus", error));
                          } else {
                              // A session bus that goes away must not end the application; the
                              // next call simply fails and tries again.
                              g_dbus_connection_set_exit_on_close(connection, FALSE);
                              connection_ = connection;
                              advance();
                          }
                      }));
            return;
        }
        if (!service_) {
            // A proxy of our own (not libsecret's shared one), so dropping it after a failure
            // or at shutdown affects nobody else.
            secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, call.cancellable, on_ready,
                                step([this](GObject*, GAsyncResult* result, bool current) {
                                    GError* error = nullptr;
                                    SecretService* service = secret_service_open_finish(result, &error);
                                    if (!current) {
                                        if (service) {
                                            g_object_unref(service);
                                        }
                                        g_clear_error(&error);
                                    } else if (!service) {
                                        complete(failure("opening the Secret Service", error));
                                    } else {
                                        service_ = service;
                                        advance();
                                    }
                                }));
            return;
        }
        perform();
    }

    void perform() {
        Call& call = *current_;
        switch (call.op) {
        case Op::Read: {
            GHashTable* attributes = make_attributes(&call.name);
            secret_service_lookup(service_, credential_schema(), attributes, call.cancellable, on_ready,
                                  step([this](GObject* source, GAsyncResult* result, bool current) {
                                      GError* error = nullptr;
                                      SecretValue* value = secret_service_lookup_finish(
                                          reinterpret_cast<SecretService*>(source), result, &error);
                                      std::optional<std::string> secret;
                                      if (value) {
                                          gsize length = 0;
                                          const gchar* bytes = secret_value_get(value, &length);
                                          secret.emplace(bytes, length);
                                          secret_value_unref(value);
                                      }
                                      if (!current) {
                                          g_clear_error(&error);
                                      } else if (error) {
                                          complete(failure("reading an entry", error));
                                      } else {
                                          current_->secret_read = std::move(secret);
                                          complete(std::nullopt);
                                      }
                                  }));
            g_hash_table_unref(attributes);
            return;
        }
        case Op::Write: {
            GHashTable* attributes = make_attributes(&call.name);
            SecretValue* value =
                secret_value_new(call.secret.data(), static_cast<gssize>(call.secret.size()), "text/plain");
            const std::string label = "Nortavine: " + call.name;
            secret_service_store(
                service_, credential_schema(), attributes, nullptr, label.c_str(), value, call.cancellable, on_ready,
                step([this](GObject* source, GAsyncResult* result, bool current) {
                    GError* error = nullptr;
                    const bool stored =
                        secret_service_store_finish(reinterpret_cast<SecretService*>(source), result, &error);
                    if (!current) {
                        g_clear_error(&error);
                    } else if (!stored) {
                        complete(failure("writing an entry", error));
                    } else {
                        complete(std::nullopt);
                    }
                }));
            secret_value_unref(value);
            g_hash_table_unref(attributes);
            return;
        }
        case Op::Remove: {
            GHashTable* attributes = make_attributes(&call.name);
            secret_service_clear(service_, credential_schema(), attributes, call.cancellable, on_ready,
                                 step([this](GObject* source, GAsyncResult* result, bool current) {
                                     GError* error = nullptr;
                                     // FALSE without an error: there was nothing to remove.
                                     secret_service_clear_finish(reinterpret_cast<SecretService*>(source), result,
                                                                 &error);
                                     if (!current) {
                                         g_clear_error(&error);
                                     } else if (error) {
                                         complete(failure("removing an entry", error));
                                     } else {
                                         complete(std::nullopt);
                                     }
                                 }));
            g_hash_table_unref(attributes);
            return;
        }
        case Op::List:
        case Op::Probe: {
            // The probe looks for an entry with an empty name, which no entry can have.
            const std::string nobody;
            GHashTable* attributes = make_attributes(call.op == Op::Probe ? &nobody : nullptr);
            secret_service_search(
                service_, credential_schema(), attributes, SECRET_SEARCH_ALL, call.cancellable, on_ready,
                step([this, prefix = call.name](GObject* source, GAsyncResult* result, bool current) {
                    GError* error = nullptr;
                    GList* items =
                        secret_service_search_finish(reinterpret_cast<SecretService*>(source), result, &error);
                    std::vector<std::string> names;
                    for (GList* it = items; it; it = it->next) {
                        GHashTable* found = secret_item_get_attributes(static_cast<SecretItem*>(it->data));
                        const auto* name = static_cast<const char*>(g_hash_table_lookup(found, "name"));
                        if (name && std::string_view(name).starts_with(prefix)) {
                            names.emplace_back(name);
                        }
                        g_hash_table_unref(found);
                    }
                    g_list_free_full(items, g_object_unref);
                    if (!current) {
                        g_clear_error(&error);
                    } else if (error) {
                        complete(failure("listing entries", error));
                    } else {
                        std::ranges::sort(names);
                        names.erase(std::unique(names.begin(), names.end()), names.end());
                        current_->names = std::move(names);
                        complete(std::nullopt);
                    }
                }));
            g_hash_table_unref(attributes);
            return;
        }
        }
    }

    // Hands the current call its result and moves on. After a failure the next call starts
    // from a fresh connection, so a restarted or replaced service is picked up.
    void complete(std::optional<CredentialError> error) {
        std::shared_ptr<Call> call = std::move(current_);
        current_.reset();
        if (error) {
            drop_service();
        }
        {
            std::lock_guard lock(call->mutex);
            call->error = std::move(error);
            call->done = true;
        }
        call->finished.notify_all();
        start_next();
    }

    // The caller stopped waiting: forget the call; whatever it still has in flight is dropped
    // when it returns.
    void abandon(const std::shared_ptr<Call>& call) {
        if (current_ == call) {
            complete(CredentialError{timed_out_text});
        } else {
            std::erase(queue_, call);
        }
    }

    void stop() {
        stopping_ = true;
        g_cancellable_cancel(connecting_);
        std::deque<std::shared_ptr<Call>> pending = std::move(queue_);
        queue_.clear();
        if (current_) {
            pending.push_front(std::move(current_));
            current_.reset();
        }
        for (auto& call : pending) {
            g_cancellable_cancel(call->cancellable);
            {
                std::lock_guard lock(call->mutex);
                call->error = CredentialError{"the credential store was closed"};
                call->done = true;
            }
            call->finished.notify_all();
        }
        drop_service();
        GSource* grace = g_timeout_source_new(stop_grace_ms);
        g_source_set_callback(
            grace,
            [](gpointer data) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(grace, context_);
        g_source_unref(grace);
        maybe_quit();
    }

    void maybe_quit() {
        if (stopping_ && in_flight_ == 0) {
            g_main_loop_quit(loop_);
        }
    }

    void drop_service() {
        if (service_) {
            g_object_unref(service_);
            service_ = nullptr;
        }
        if (connection_) {
            g_object_unref(connection_);
            connection_ = nullptr;
        }
    }

    GMainContext* const context_;
    GMainLoop* const loop_;
    GCancellable* const connecting_ = g_cancellable_new(); // the session bus connection's making
    std::thread thread_;

    // Touched only on the thread.
    GDBusConnection* connection_ = nullptr;
    SecretService* service_ = nullptr;
    std::deque<std::shared_ptr<Call>> queue_;
    std::shared_ptr<Call> current_;
    int in_flight_ = 0;
    bool stopping_ = false;
};

SecretServiceStore::SecretServiceStore(SecretServiceOptions options)
    : options_(std::move(options)), worker_(std::make_unique<Worker>()) {}

SecretServiceStore::~SecretServiceStore() = default;

std::expected<std::optional<std::string>, CredentialError> SecretServiceStore::read(std::string_view name) {
    if (auto checked = check_entry_name(name); !checked) {
        return std::unexpected(checked.error());
    }
    auto call = std::make_shared<Call>(Op::Read, name, "");
    if (auto done = worker_->run(call, options_.timeout); !done) {
        return std::unexpected(std::move(done.error()));
    }
    return std::move(call->secret_read);
}

std::expected<void, CredentialError> SecretServiceStore::write(std::string_view name, std::string_view secret) {
    if (auto checked = check_entry_name(name); !checked) {
        return checked;
    }
    return worker_->run(std::make_shared<Call>(Op::Write, name, secret), options_.timeout);
}

std::expected<void, CredentialError> SecretServiceStore::remove(std::string_view name) {
    if (auto checked = check_entry_name(name); !checked) {
        return checked;
    }
    return worker_->run(std::make_shared<Call>(Op::Remove, name, ""), options_.timeout);
}

std::expected<std::vector<std::string>, CredentialError> SecretServiceStore::list(std::string_view prefix) {
    auto call = std::make_shared<Call>(Op::List, prefix, "");
    if (auto done = worker_->run(call, options_.timeout); !done) {
        return std::unexpected(std::move(done.error()));
    }
    return std::move(call->names);
}

std::expected<void, CredentialError> SecretServiceStore::probe() {
    return worker_->run(std::make_shared<Call>(Op::Probe, "", ""), options_.probe_timeout);
}

} // namespace nortavine
