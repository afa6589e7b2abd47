/*
 * Counts each client address's open connections under one mutex. admit hands out a move-only
 * Ticket that holds a place. Destroying a Ticket, or assigning another over it, calls leave to
 * give the place back. An address's entry is erased once its count reaches zero. The refusing flag
 * makes only the first refusal after a full count report firstRefusal, and leave clears that flag.
 */
#include "web/connection_limits.h"

#include <utility>

namespace klio::web {

// The moved-from ticket loses its count_, so only this one gives the place back.
AddressCount::Ticket::Ticket(Ticket&& other) noexcept
    : count_(std::exchange(other.count_, nullptr)),
      address_(std::move(other.address_)),
      firstRefusal_(other.firstRefusal_) {}

AddressCount::Ticket& AddressCount::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        // The place this ticket already holds is returned before it takes over the other's.
        release();
        count_ = std::exchange(other.count_, nullptr);
        address_ = std::move(other.address_);
        firstRefusal_ = other.firstRefusal_;
    }
    return *this;
}

AddressCount::Ticket::~Ticket() {
    release();
}

void AddressCount::Ticket::release() {
    // count_ is cleared first, so a second release, such as the destructor after a move, does
    // nothing.
    if (count_) std::exchange(count_, nullptr)->leave(address_);
}

AddressCount::Ticket AddressCount::admit(const std::string& address) {
    Ticket ticket;
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[address];
    if (entry.open >= perAddress_) {
        // With a limit of 2 and 2 open, the third admit sees refusing false and reports a first
        // refusal. A fourth admit reports none until a leave clears the flag.
        ticket.firstRefusal_ = !std::exchange(entry.refusing, true);
        if (entry.open == 0) entries_.erase(address);  // a limit of none
        return ticket;
    }
    ++entry.open;
    ticket.count_ = this;
    ticket.address_ = address;
    return ticket;
}

std::size_t AddressCount::open(const std::string& address) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(address);
    return it == entries_.end() ? 0 : it->second.open;
}

void AddressCount::leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(address);
    if (it == entries_.end()) return;
    if (--it->second.open == 0) {
        entries_.erase(it);
        return;
    }
    // Below the limit again: the next refusal starts a new run and is logged.
    it->second.refusing = false;
}

}  // namespace klio::web
