// A locked first-in first-out byte queue of fixed-size packets with a pool
// of spares, so that steady streaming does not allocate. Queued device audio
// and audio streams keep their bytes in one.
#ifndef NUV_SRC_AUDIO_DATA_QUEUE_H_
#define NUV_SRC_AUDIO_DATA_QUEUE_H_

#include <cstddef>

namespace nuv::audio {

struct DataQueue;

// packet_size 0 means 1024. Pre-allocates ceil(initial_slack / packet_size)
// spare packets. Null on failure (out-of-memory error for the record).
DataQueue* NewDataQueue(size_t packet_size, size_t initial_slack);
// Null allowed. Only once no other thread uses the queue.
void FreeDataQueue(DataQueue* queue);
// Empties the queue, keeping at most ceil(slack / packet_size) spares.
void ClearDataQueue(DataQueue* queue, size_t slack);
// 0, or -1 with the error set; a failed write leaves the queue as it was.
int WriteToDataQueue(DataQueue* queue, const void* data, size_t len);
// Bytes copied out (0 for a null queue).
size_t ReadFromDataQueue(DataQueue* queue, void* buf, size_t len);
size_t CountDataQueue(DataQueue* queue);

}  // namespace nuv::audio

#endif
