#include "common/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "common/error.h"

namespace zarnit {

namespace {

enum action : int {
    remove_temporary = 1,
    undo_target = 2,
    remove_directory = 4,
};

constexpr int slots_per_chunk = 32;
constexpr int max_children = 64;
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

/// One row: fixed arrays, so that the handler reads them without allocating.
struct slot {
    std::atomic<int> claimed{0};
    std::atomic<int> actions{0};
    char temporary[PATH_MAX];
    char target[PATH_MAX];
    char aside[PATH_MAX];
};

namespace {

struct chunk {
    slot slots[slots_per_chunk];
    std::atomic<chunk*> next{nullptr};
};

chunk first_chunk;
std::mutex growing;
std::atomic<pid_t> children[max_children];

slot* claim_slot() {
    chunk* current = &first_chunk;
    while (true) {
        for (slot& one : current->slots) {
            int free = 0;
            if (one.claimed.compare_exchange_strong(free, 1)) {
                return &one;
            }
        }
        chunk* next = current->next.load();
        if (!next) {
            std::lock_guard<std::mutex> lock(growing);
            next = current->next.load();
            if (!next) {
                // Chunks are never freed: the handler may be walking them at any time.
                next = new chunk;
                current->next.store(next);
            }
        }
        current = next;
    }
}

void copy_name(char (&into)[PATH_MAX], const std::string& name) {
    if (name.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        throw error(system_message(name));
    }
    std::memcpy(into, name.c_str(), name.size() + 1);
}

template <typename visit>
void for_each_slot(visit&& each) {
    for (chunk* current = &first_chunk; current; current = current->next.load()) {
        for (slot& one : current->slots) {
            each(one);
        }
    }
}

void on_signal(int number) {
    int saved = errno;
    clean_up_registered();
    errno = saved;
    // The handler was reset to the default action on entry (SA_RESETHAND) and the signal is
    // not blocked (SA_NODEFER): raising it again ends the program by it.
    raise(number);
}

}  // namespace

void end_registered_children() noexcept {
    for (std::atomic<pid_t>& child : children) {
        pid_t pid = child.load();
        if (pid > 0) {
            kill(pid, SIGKILL);
        }
    }
}

void clean_up_registered() noexcept {
    end_registered_children();
    for_each_slot([](slot& one) {
        int actions = one.actions.load();
        if (actions & remove_temporary) {
            unlink(one.temporary);
        }
        if (actions & undo_target) {
            if (one.aside[0] != '\0') {
                rename(one.aside, one.target);
            } else {
                unlink(one.target);
            }
        }
    });
    for_each_slot([](slot& one) {
        if (one.actions.load() & remove_directory) {
            rmdir(one.target);
        }
    });
}

void clean_up_on_signals() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int number : handled_signals) {
        sigaddset(&action.sa_mask, number);
    }
    for (int number : handled_signals) {
        sigaction(number, &action, nullptr);
    }
}

cleanup_row::cleanup_row() : m_slot(claim_slot()) {
    m_slot->temporary[0] = m_slot->target[0] = m_slot->aside[0] = '\0';
}

cleanup_row::~cleanup_row() {
    clear();
    m_slot->claimed.store(0);
}

namespace {

/// Sets a row's names and actions so that the handler, whenever it runs, sees either the
/// old actions with the old names or the new ones with the new names.
void update(slot& one, int actions, const std::string& temporary, const std::string& target,
            const std::string& aside) {
    int now = one.actions.load();
    if (std::strcmp(one.temporary, temporary.c_str()) != 0) {
        now &= ~remove_temporary;
        one.actions.store(now);
        copy_name(one.temporary, temporary);
    }
    if (std::strcmp(one.target, target.c_str()) != 0 ||
        std::strcmp(one.aside, aside.c_str()) != 0) {
        now &= ~(undo_target | remove_directory);
        one.actions.store(now);
        copy_name(one.target, target);
        copy_name(one.aside, aside);
    }
    one.actions.store(actions);
}

}  // namespace

void cleanup_row::remove_file(const std::string& temporary) {
    update(*m_slot, remove_temporary, temporary, "", "");
}

void cleanup_row::undo_placement(const std::string& temporary, const std::string& target,
                                 const std::string& aside) {
    update(*m_slot, undo_target | (temporary.empty() ? 0 : remove_temporary), temporary, target,
           aside);
}

void cleanup_row::remove_folder(const std::string& folder) {
    update(*m_slot, remove_directory, "", folder, "");
}

void cleanup_row::clear() noexcept {
    m_slot->actions.store(0);
}

void register_child(pid_t child) {
    for (std::atomic<pid_t>& one : children) {
        pid_t free = 0;
        if (one.compare_exchange_strong(free, child)) {
            return;
        }
    }
    // More children at once than the table holds: this one is not ended by a signal.
}

void unregister_child(pid_t child) {
    for (std::atomic<pid_t>& one : children) {
        pid_t mine = child;
        if (one.compare_exchange_strong(mine, 0)) {
            return;
        }
    }
}

}  // namespace zarnit
