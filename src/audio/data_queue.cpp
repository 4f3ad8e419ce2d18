// Packets carry their data inline after the header, one allocation each;
// fully read packets go to the front of the pool so the next write reuses
// the one that is still warm in cache.
#include "audio/data_queue.h"

#include <cstring>

#include "internal.h"

namespace nuv::audio {

// Holds a first-in, first-out stream of bytes in a linked list of fixed-size packets. Writes fill
// the tail packet and append more as needed; reads drain the head and move empty packets to a pool
// that later writes draw from. Writing, reading, clearing and counting take the queue's mutex, and
// queued_bytes stays equal to the unread bytes in the list. Creation and freeing take no lock, so
// no other thread may be using the queue when it is freed.
struct DataQueuePacket {
    size_t datalen;   // bytes written into this packet
    size_t startpos;  // bytes already read from it
    // Links either the queue or the pool; a packet is on one of them at a time.
    DataQueuePacket* next;
    // The payload starts right behind the header, so it exists only for packets made by
    // alloc_packet.
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

struct DataQueue {
    NUV_mutex* lock;
    // Null together with tail when the queue is empty.
    DataQueuePacket* head;  // read from here
    DataQueuePacket* tail;  // written here
    DataQueuePacket* pool;
    size_t packet_size;
    size_t queued_bytes;
};

namespace {

constexpr size_t kDefaultPacketSize = 1024;

DataQueuePacket* alloc_packet(size_t packet_size) {
    // Nothing is initialised here: the caller must set datalen, startpos and next before linking
    // the packet in.
    return static_cast<DataQueuePacket*>(NUV_malloc(sizeof(DataQueuePacket) + packet_size));
}

void free_packet_list(DataQueuePacket* packet) {
    while (packet) {
        // Read before the free, since the packet is gone afterwards.
        DataQueuePacket* next = packet->next;
        NUV_free(packet);
        packet = next;
    }
}

size_t packets_for(size_t bytes, size_t packet_size) {
    // Rounds up: with 1024-byte packets, 2500 bytes need 3, 2048 need 2 and 0 need none. Adding
    // the remainder separately avoids the overflow that bytes + packet_size - 1 could have.
    return bytes / packet_size + (bytes % packet_size ? 1 : 0);
}

}  // namespace

DataQueue* NewDataQueue(size_t packet_size, size_t initial_slack) {
    // Zeroed memory makes both lists empty, which the loop below relies on when it pushes onto
    // pool.
    auto* queue = static_cast<DataQueue*>(NUV_calloc(1, sizeof(DataQueue)));
    if (!queue) {
        out_of_memory();
        return nullptr;
    }
    queue->packet_size = packet_size ? packet_size : kDefaultPacketSize;
    queue->lock = NUV_CreateMutex();
    if (!queue->lock) {
        NUV_free(queue);
        return nullptr;
    }
    const size_t wanted = packets_for(initial_slack, queue->packet_size);
    for (size_t i = 0; i < wanted; ++i) {
        DataQueuePacket* packet = alloc_packet(queue->packet_size);
        if (!packet) {
            break;  // the pool is only an optimisation
        }
        packet->datalen = 0;
        packet->startpos = 0;
        packet->next = queue->pool;
        queue->pool = packet;
    }
    return queue;
}

void FreeDataQueue(DataQueue* queue) {
    if (!queue) {
        return;
    }
    free_packet_list(queue->head);
    free_packet_list(queue->pool);
    NUV_DestroyMutex(queue->lock);
    NUV_free(queue);
}

void ClearDataQueue(DataQueue* queue, size_t slack) {
    if (!queue) {
        return;
    }
    DataQueuePacket* cut = nullptr;
    {
        MutexLock guard(queue->lock);
        DataQueuePacket* packet = queue->head;
        if (packet) {
            // Puts the whole queue in front of the pool in one step, however long it is. tail is
            // set whenever head is.
            queue->tail->next = queue->pool;
            queue->pool = packet;
        }
        queue->head = nullptr;
        queue->tail = nullptr;
        queue->queued_bytes = 0;

        const size_t keep = packets_for(slack, queue->packet_size);
        // link points at the pointer to cut, so keeping none needs no special case: the cut falls
        // on pool itself. With a slack of 3000 and 1024-byte packets, 3 stay and the rest are
        // freed; a shorter pool ends the walk early and nothing is freed.
        DataQueuePacket** link = &queue->pool;
        for (size_t i = 0; i < keep && *link; ++i) {
            link = &(*link)->next;
        }
        cut = *link;
        *link = nullptr;
    }
    free_packet_list(cut);  // outside the lock: freeing may be slow
}

int WriteToDataQueue(DataQueue* queue, const void* data, size_t len) {
    if (!queue) {
        return invalid_param("queue");
    }
    const auto* src = static_cast<const unsigned char*>(data);
    DataQueuePacket* added = nullptr;  // first packet appended by this call
    bool failed = false;
    {
        MutexLock guard(queue->lock);
        // Remembered so that a write that runs out of memory can be undone entirely. The lock is
        // held throughout, so readers never see part of a write.
        DataQueuePacket* const orig_head = queue->head;
        DataQueuePacket* const orig_tail = queue->tail;
        const size_t orig_datalen = orig_tail ? orig_tail->datalen : 0;
        const size_t orig_queued = queue->queued_bytes;

        while (len > 0) {
            DataQueuePacket* packet = queue->tail;
            if (!packet || packet->datalen >= queue->packet_size) {
                packet = queue->pool;
                if (packet) {
                    queue->pool = packet->next;
                } else {
                    packet = alloc_packet(queue->packet_size);
                }
                if (!packet) {
                    failed = true;
                    break;
                }
                packet->datalen = 0;
                packet->startpos = 0;
                packet->next = nullptr;
                if (queue->tail) {
                    queue->tail->next = packet;
                } else {
                    queue->head = packet;
                }
                queue->tail = packet;
                if (!added) {
                    added = packet;
                }
            }
            // At least 1, as a full tail was replaced above, so the loop always advances. Writing
            // 1500 bytes to an empty queue of 1024-byte packets stores 1024 and 476; 600 more fill
            // the remaining 548 and put 52 in a new packet.
            const size_t room = queue->packet_size - packet->datalen;
            const size_t n = len < room ? len : room;
            std::memcpy(packet->data() + packet->datalen, src, n);
            packet->datalen += n;
            queue->queued_bytes += n;
            src += n;
            len -= n;
        }

        if (failed) {
            // Undo: the pool is empty anyway (that is why we failed), and the
            // packets this call appended are freed below.
            if (orig_tail) {
                // Bytes already copied into the old tail now lie past its datalen, so reads don't
                // reach them.
                orig_tail->datalen = orig_datalen;
                orig_tail->next = nullptr;
            }
            queue->head = orig_head;
            queue->tail = orig_tail;
            queue->queued_bytes = orig_queued;
        }
    }
    if (failed) {
        // These packets were unlinked under the lock, so no other thread can reach them now.
        free_packet_list(added);
        return out_of_memory();
    }
    return 0;
}

size_t ReadFromDataQueue(DataQueue* queue, void* buf, size_t len) {
    if (!queue) {
        return 0;
    }
    auto* dst = static_cast<unsigned char*>(buf);
    size_t copied = 0;
    MutexLock guard(queue->lock);
    while (len > 0 && queue->head) {
        DataQueuePacket* packet = queue->head;
        const size_t avail = packet->datalen - packet->startpos;
        const size_t n = len < avail ? len : avail;
        std::memcpy(dst + copied, packet->data() + packet->startpos, n);
        packet->startpos += n;
        queue->queued_bytes -= n;
        copied += n;
        len -= n;
        // A partly filled tail is also retired once its bytes have been read.
        if (packet->startpos == packet->datalen) {
            queue->head = packet->next;
            packet->next = queue->pool;
            queue->pool = packet;
        }
    }
    // tail may still point at a packet that has just gone to the pool. Left in place, the next
    // write would fill that packet while head stayed null, and the data would never be read.
    if (!queue->head) {
        queue->tail = nullptr;
    }
    // Less than the requested len when the queue ran dry.
    return copied;
}

size_t CountDataQueue(DataQueue* queue) {
    if (!queue) {
        return 0;
    }
    MutexLock guard(queue->lock);
    // A snapshot: other threads may change the count once the lock is released.
    return queue->queued_bytes;
}

}  // namespace nuv::audio
