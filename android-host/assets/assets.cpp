// Asset-manager stand-in: a folder on disk plays the package's assets/ tree.
// Each open reads the whole file, as a phone does for small uncompressed
// assets, so later reads and seeks never touch the disk again.
#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "android_host/control.h"

// Serves the files under one configured folder through the asset API, with the root and its flag
// guarded by g_lock and a separate atomic count of open assets. An open turns the name into a path
// and loads the bytes into a new AAsset; reads, seeks and length queries then work on that memory
// and its position. The manager carries no state, so its address is just a non-null handle. The
// root must be set before an open can succeed, and the caller owns each asset or directory handle
// until its close.
struct AAssetManager {
    int unused;
};

struct AAsset {
    std::vector<unsigned char> bytes;
    // Stays within [0, bytes.size()]; the subtractions in the read and remaining-length functions
    // rely on it.
    int64_t position = 0;
};

struct AAssetDir {
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {

AAssetManager g_manager;
std::mutex g_lock;
std::string g_root;
bool g_has_root = false;
std::atomic<int> g_open_assets{0};

// Package lookups are by exact name inside assets/: nothing outside it can
// be reached, whatever the name says.
bool name_stays_inside(const std::string& name) {
    if (!name.empty() && name[0] == '/') return false;
    size_t start = 0;
    // Checks one path component at a time, so "a/../b" is refused while "a..b" passes. The <=
    // gives an empty name, or the empty piece after a trailing slash, one last pass before the
    // loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool path_for(const char* name, std::string* path) {
    if (!name) return false;
    // The flag and the root are read under one lock, so a concurrent root change cannot mix old
    // and new values.
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_has_root || !name_stays_inside(name)) return false;
    *path = g_root + "/" + name;
    return true;
}

bool read_whole_file(const std::string& path, std::vector<unsigned char>* out) {
    struct stat info;
    // Folders are refused here because fopen in read mode can succeed on one.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    out->resize(static_cast<size_t>(info.st_size));
    size_t got = out->empty() ? 0 : std::fread(out->data(), 1, out->size(), fp);
    std::fclose(fp);
    // Keeps only the bytes actually read, in case the file became shorter after stat.
    out->resize(got);
    return true;
}

}  // namespace

extern "C" {

void android_host_assets_set_root(const char* dir) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_has_root = dir != nullptr;
    g_root = dir ? dir : "";
}

AAssetManager* android_host_asset_manager(void) { return &g_manager; }

int android_host_assets_open_count(void) { return g_open_assets.load(); }

AAssetManager* AAssetManager_fromJava(JNIEnv*, jobject asset_manager) {
    return asset_manager ? &g_manager : nullptr;
}

AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int) {
    std::string path;
    if (!mgr || !path_for(filename, &path)) return nullptr;
    AAsset* asset = new AAsset;
    if (!read_whole_file(path, &asset->bytes)) {
        delete asset;
        return nullptr;
    }
    // Counted only after a successful load, so a failed open needs no matching close.
    ++g_open_assets;
    return asset;
}

AAssetDir* AAssetManager_openDir(AAssetManager* mgr, const char* dir_name) {
    std::string path;
    if (!mgr || !path_for(dir_name ? dir_name : "", &path)) return nullptr;
    AAssetDir* dir = new AAssetDir;
    // A folder that cannot be opened gives an empty listing, not null; null is kept for a missing
    // manager, an unset root or a refused name.
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* entry = readdir(d)) {
            struct stat info;
            std::string full = path + "/" + entry->d_name;
            if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                dir->names.push_back(entry->d_name);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting makes the listing repeatable.
    std::sort(dir->names.begin(), dir->names.end());
    return dir;
}

const char* AAssetDir_getNextFileName(AAssetDir* dir) {
    if (!dir || dir->next >= dir->names.size()) return nullptr;
    // The string belongs to dir and stays valid until AAssetDir_close, since names does not change
    // after opening.
    return dir->names[dir->next++].c_str();
}

void AAssetDir_rewind(AAssetDir* dir) {
    if (dir) dir->next = 0;
}

void AAssetDir_close(AAssetDir* dir) { delete dir; }

int AAsset_read(AAsset* asset, void* buf, size_t count) {
    if (!asset || (!buf && count)) return -1;
    int64_t left = static_cast<int64_t>(asset->bytes.size()) - asset->position;
    // With 10 bytes and position 8, a request for 4 gives 2 and the next one gives 0.
    size_t n = std::min<size_t>(count, static_cast<size_t>(left));
    // The interface counts in int; a larger request is served in part.
    n = std::min<size_t>(n, 0x7FFFFFFF);
    std::copy_n(asset->bytes.data() + asset->position, n, static_cast<unsigned char*>(buf));
    asset->position += static_cast<int64_t>(n);
    return static_cast<int>(n);
}

int64_t AAsset_seek64(AAsset* asset, int64_t offset, int whence) {
    if (!asset) return -1;
    int64_t length = static_cast<int64_t>(asset->bytes.size());
    int64_t origin;
    switch (whence) {
        case SEEK_SET: origin = 0; break;
        case SEEK_CUR: origin = asset->position; break;
        case SEEK_END: origin = length; break;
        default: return -1;
    }
    // Targets outside the asset fail and leave the position alone.
    if (offset < -origin || offset > length - origin) return -1;
    // The range check compares before adding, so a huge offset cannot overflow. With length 10 and
    // position 4, SEEK_CUR accepts -4 to 6.
    asset->position = origin + offset;
    return asset->position;
}

off_t AAsset_seek(AAsset* asset, off_t offset, int whence) {
    return static_cast<off_t>(AAsset_seek64(asset, offset, whence));
}

void AAsset_close(AAsset* asset) {
    if (!asset) return;
    --g_open_assets;
    delete asset;
}

// Points at byte 0 whatever the position, and is valid only until the asset is closed.
const void* AAsset_getBuffer(AAsset* asset) { return asset ? asset->bytes.data() : nullptr; }

int64_t AAsset_getLength64(AAsset* asset) {
    return asset ? static_cast<int64_t>(asset->bytes.size()) : -1;
}

off_t AAsset_getLength(AAsset* asset) { return static_cast<off_t>(AAsset_getLength64(asset)); }

int64_t AAsset_getRemainingLength64(AAsset* asset) {
    return asset ? static_cast<int64_t>(asset->bytes.size()) - asset->position : -1;
}

off_t AAsset_getRemainingLength(AAsset* asset) {
    return static_cast<off_t>(AAsset_getRemainingLength64(asset));
}

int AAsset_isAllocated(AAsset* asset) { return asset ? 1 : 0; }

}  // extern "C"
