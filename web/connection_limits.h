#pragma once
// What one client may hold of the server: its open connections per address, and the time a
// request has to arrive whole. A worker serves one connection from its accept to its close, so
// without these a client that opens many connections, or sends a byte every few seconds, keeps
// the workers from everyone else.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace klio::web {

struct ConnectionLimits {
    // Several pupils behind one school router share an address, and a browser opens up to six
    // connections to a server.
    static constexpr std::size_t kPerAddress = 32;
    // From the accept, or from the first byte after a pause between requests, until the request's
    // headers and body are in. A form with an answer takes a fraction of a second.
    static constexpr std::chrono::seconds kRequestTime{15};

    std::size_t perAddress = kPerAddress;
    std::chrono::milliseconds requestTime = kRequestTime;
};

// The open connections of each client address.
class AddressCount {
  public:
    // One connection's place in the count while it is open; given back when destroyed.
    class Ticket {
      public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket();

        bool admitted() const { return count_ != nullptr; }
        // A refusal that starts a run of them for its address: the one worth a log line.
        bool firstRefusal() const { return firstRefusal_; }

      private:
        friend class AddressCount;
        void release();

        AddressCount* count_ = nullptr;
        std::string address_;
        bool firstRefusal_ = false;
    };

    explicit AddressCount(std::size_t perAddress) : perAddress_(perAddress) {}
    AddressCount(const AddressCount&) = delete;
    AddressCount& operator=(const AddressCount&) = delete;

    // A place for one more connection from `address`, unless it holds perAddress already.
    Ticket admit(const std::string& address);
    std::size_t open(const std::string& address) const;
    std::size_t perAddress() const { return perAddress_; }

  private:
    struct Entry {
        std::size_t open = 0;
        bool refusing = false;
    };
    void leave(const std::string& address);

    const std::size_t perAddress_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace klio::web
