// The one way moxpreview shares work out over threads: items produced on
// worker threads, their results taken in order on the calling thread, with
// only a bounded number of results held at any time.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace moxpreview {

// Runs `produce(i)` for every i from 0 to count - 1 on up to `threads` worker
// threads, and `consume(i, result)` on the calling thread for each, in the
// order of i, as soon as the item and every item before it are done. An item
// is taken only while it lies fewer than `window` items ahead of the next one
// to consume, so at most `window` results exist at once, however large
// `count`. `consume` returning false stops the run: no further item is
// taken. An exception from either function stops the run too and is rethrown
// once every worker has finished. Returns whether every item was consumed.
//
// When no thread can be started the calling thread does the work alone: fewer
// threads only take longer, and the results and their order are the same.
template <typename Result, typename Produce, typename Consume>
bool ForEachInOrder(int count, int threads, int window, const Produce& produce,
                    const Consume& consume)
{
    if (count <= 0) return true;
    const int slotCount = std::clamp(window, 1, count);
    std::vector<std::optional<Result>> slots(static_cast<std::size_t>(slotCount));
    const auto slot = [&](int i) -> std::optional<Result>& {
        return slots[static_cast<std::size_t>(i % slotCount)];
    };
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;     // the next item to take
    int consumed = 0; // the items consumed so far
    bool stop = false;
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr error) {
        if (!failure) failure = error;
        stop = true;
        changed.notify_all();
    };

    const auto worker = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock,
                         [&] { return stop || next == count || next < consumed + slotCount; });
            if (stop || next == count) return;
            const int i = next++;
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr error;
            try {
                result.emplace(produce(i));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error) return fail(error);
            slot(i) = std::move(result);
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min(threads, count); ++t) {
        try {
            workers.emplace_back(worker);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (workers.empty()) {
        for (int i = 0; i < count; ++i)
            if (!consume(i, produce(i))) return false;
        return true;
    }

    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (consumed < count) {
            changed.wait(lock, [&] { return stop || slot(consumed).has_value(); });
            if (stop) break;
            Result result = std::move(*slot(consumed));
            slot(consumed).reset();
            lock.unlock();
            bool more = false;
            std::exception_ptr error;
            try {
                more = consume(consumed, std::move(result));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            ++consumed;
            if (error) {
                fail(error);
                break;
            }
            if (!more) {
                stopped = true;
                break;
            }
            changed.notify_all();
        }
        stop = true;
        changed.notify_all();
    }
    for (std::thread& t : workers)
        t.join();
    if (failure) std::rethrow_exception(failure);
    return !stopped && consumed == count;
}

} // namespace moxpreview
