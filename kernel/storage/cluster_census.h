// Finds the cluster chains of a volume that cannot be trusted, on every kind of volume.
//
// In a sound volume each cluster in use belongs to one chain, which a directory names by its first cluster
// and which reaches the rest one link at a time. A chain that loops, runs into another chain or into a free
// cluster, or leaves the volume breaks that: read along, it gives another file's bytes or none at all, and
// written in place, it lands in another file. Links past a chain's last cluster are never followed: an
// interrupted update leaves them leading anywhere.
//
// Which chain is to blame: a directory names each chain's first cluster, so a chain that runs into the first
// cluster of another is the damaged one, as long as the other ends where its file does; if it does not, its
// entry may be the wrong one, and both are damaged. Two entries that name the same first cluster are both
// damaged. Where two chains run into one cluster by different links, nobody can tell which link is wrong, and
// both are.
//
// The chains are walked twice. The first walk stops each chain at its first fault, so no cluster is entered
// more than once by a chain that goes on; the second looks again at the chains that the first found sound.
// Either walk is linear in the volume, however badly it is damaged.
//
// The directory that has no entry of its own is named from outside the table, by a superblock or a boot
// sector, so a field read wrong shows there: every writer links a chain from its first cluster on, so a
// first cluster that a cluster of no chain links to lies inside a chain that nothing names, and the
// directory read from it is some other chain's bytes. (A chain's last cluster may link on after an
// interrupted update, so only clusters outside every chain count.)
//
// Clusters in use that no chain reaches are what an interrupted change leaves behind, or what a directory
// read from the wrong place shows: there, the chains of all the files that it should have named. The census
// tells the two apart by counting those chains (see kChainsThatOneCutLeaves).
//
// That count holds only if the mount accounts for every record that names clusters: as a file or folder,
// whose chain the census walks, or else as damage. A record that it takes as neither, though other readers
// would find a file there or the record names a cluster (one behind a folder's end mark, a label or a long
// name's piece that names a cluster, an emptied slot that still holds a cluster, a size or a name), or one
// taken as a file of no clusters that names a cluster, is left by no writer, however it was interrupted.
// Passed over, its clusters would lie outside every chain, look like what a cut left, and be freed by the
// next write; so such a record holds the volume read-only.
#pragma once

#include "kernel/storage/clusters.h"

// Gives a cluster back to the free ones in the cached table, to be written before the next change.
using ReleaseCluster = void (*)(FilesystemState& volume, uint32_t cluster);

class ClusterCensus {
public:
    // Needs the volume's table in its cache and every chain noted before any is walked. Chains without
    // clusters take no part. False when there is no memory for the census.
    [[nodiscard]] bool start(const FilesystemState& volume);
    void note_first_cluster(const Chain& chain);

    // The first walk. False when the chain is damaged.
    [[nodiscard]] bool walk(const Chain& chain);

    // The second, for each chain that the first found sound. False when another chain has run into it since.
    [[nodiscard]] bool is_still_sound(const Chain& chain) const;

    // After the first walk: whether a cluster in use that no chain walked links to `cluster`.
    [[nodiscard]] bool is_linked_from_outside_every_chain(uint32_t cluster) const;

    // Last of all: the chains of clusters in use that no walked chain reaches, leaving out the pieces that
    // run into a free cluster. Each chain is followed once, so this is linear in the volume.
    [[nodiscard]] uint32_t count_unreached_chains();
    void release_clusters_outside_every_chain(FilesystemState& volume, ReleaseCluster release);

private:
    // What a cluster is to the chains.
    enum class Mark : uint8_t {
        Untouched,
        First,         // of exactly one chain
        FirstReached,  // of exactly one chain, and another has run into it
        Reached,       // by one chain, through a link
        Disputed,      // the first of several chains, or reached by several links
        // Only while the unreached chains are counted:
        LinkedOutside,  // in use and in no chain, and another such cluster links to it
        Counted,        // on an unreached chain that has been followed
    };

    Mark mark(uint32_t cluster) const;
    void set_mark(uint32_t cluster, Mark mark);
    bool is_in_use(uint32_t cluster) const;
    bool is_outside_every_chain(uint32_t cluster) const;

    const FilesystemState* volume_ = nullptr;
    ByteBuffer marks_;
};

// Holds the volume read-only for a record that the mount does not take as a file or folder although it names
// clusters, or stands where other readers would find a file.
void hold_for_stray_record(FilesystemState& volume);

// Runs the census over an open volume whose table is in its cache: over the files and folders of its table,
// and over `directory`, the chain of the directory that has no entry of its own (the root of FAT32, the
// directory of EKFS64; none elsewhere). A damaged file cannot be read. Where a damaged chain could lead a
// write astray, the volume is held read-only: on EKFS64, which writes in place, and wherever a directory's
// chain is damaged, since a rewrite would store what was read from it. Elsewhere the next rewrite lays every
// chain out afresh, and it waits until the damaged file is deleted or replaced; with two of them it could
// never succeed, and the volume is held read-only too. So it is when more chains of clusters in use lie
// outside every chain than one cut can leave. Where the volume stays writable, those clusters are what a cut
// left, and `release`, when given, takes each: a kind that writes in place gives them back before its next
// change, so that cuts one after another never add up (the others leave them out of their next rewrite
// anyway). A file of no clusters whose record names one is a stray record. False when there is no memory for
// the census.
[[nodiscard]] bool check_cluster_chains(FilesystemState& volume, const Chain& directory = {},
                                        ReleaseCluster release = nullptr);
