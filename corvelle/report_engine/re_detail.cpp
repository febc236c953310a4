#include "re_detail.h"

#include <new>
#include <vector>

#include <QMutex>

#include "re_visitor.h"

namespace {

// Every print walks a tree's detail rows several times (group values, the
// row count, the print itself). Taken from the heap one by one, the rows lie
// hundreds of bytes apart, between their values and texts, and each walk
// waits on memory at every row. From slabs of their own, the rows of a tree
// lie side by side in the order they were made. A row may be freed on
// another thread (an old tree is freed on a worker); the slabs go back when
// the last row is freed. The address sanitizer sees plain heap rows.
#if !defined(__SANITIZE_ADDRESS__)
// A row is its links and the pointer to its values' block: a slot of its
// size, not a cache line, as a tree holds a row per line of its report.
constexpr std::size_t kSlot = 40;
// 40 kB a slab: a small tree takes little more than it needs.
constexpr std::size_t kSlabSlots = 1024;
constexpr std::align_val_t kAlignment { 64 };

class tDetailPool
{
public:
    void *take()
    {
        const QMutexLocker locker(&_mutex);
        void *slot = _freed;
        if (slot) {
            _freed = *static_cast<void **>(slot);
        } else {
            if (_next == _end) {
                _next = static_cast<char *>(::operator new(kSlot * kSlabSlots, kAlignment));
                _end = _next + kSlot * kSlabSlots;
                _slabs.push_back(_next);
            }
            slot = _next;
            _next += kSlot;
        }
        ++_live;
        return slot;
    }
    void give(void *slot)
    {
        const QMutexLocker locker(&_mutex);
        *static_cast<void **>(slot) = _freed;
        _freed = slot;
        if (--_live > 0)
            return;
        for (char *slab : _slabs)
            ::operator delete(slab, kAlignment);
        _slabs.clear();
        _freed = nullptr;
        _next = _end = nullptr;
    }

private:
    QBasicMutex _mutex;
    void *_freed = nullptr; // freed slots, each holding the next one
    char *_next = nullptr; // the current slab's first slot never taken
    char *_end = nullptr;
    std::vector<char *> _slabs;
    qint64 _live = 0;
};

// Never destroyed: a tree may outlive every static object.
tDetailPool &pool()
{
    static tDetailPool *const instance = new tDetailPool;
    return *instance;
}
#endif

} // namespace

reDetail::reDetail(const reValue &first)
    : reNode(first)
{ }

void reDetail::accept(reVisitor &visitor)
{
    visitor.visit_detail(this);
}

void *reDetail::operator new(std::size_t size)
{
#if !defined(__SANITIZE_ADDRESS__)
    static_assert(sizeof(reDetail) <= kSlot);
    if (size <= kSlot)
        return pool().take();
#endif
    return ::operator new(size);
}

void reDetail::operator delete(void *node, std::size_t size) noexcept
{
#if !defined(__SANITIZE_ADDRESS__)
    if (size <= kSlot) {
        pool().give(node);
        return;
    }
#endif
    ::operator delete(node);
}
