// The tracker's node pool: every piece it hands out is its own, aligned, and a node given back is
// handed out again for its size.

#include "store/NodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Runs the same check for each size, on a fresh pool. The sizes lie on both sides of 256, the
// largest for which the last step expects a freed piece to come back; 257 and 4096 are checked for
// alignment, overlap and release alone.
TEST(NodePoolTest, PiecesOfEverySizeAreAlignedApartAndNodesGivenBackAreHandedOutAgain) {
    constexpr std::size_t kAlignment = alignof(std::max_align_t);
    for (const std::size_t size : {std::size_t(1), std::size_t(8), std::size_t(24), std::size_t(112), std::size_t(256),
                                   std::size_t(257), std::size_t(4096)}) {
        SCOPED_TRACE(size);
        nuvra::store::NodePool pool;
        std::vector<unsigned char*> pieces;
        // Enough to fill several of the pool's blocks.
        for (int i = 0; i < 3000; ++i) {
            auto* piece = static_cast<unsigned char*>(pool.allocate(size, kAlignment));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece) % kAlignment, 0u);
            // Neighbouring pieces get different fill bytes, for example 255 in piece 255 and 0 in
            // piece 256, so one that runs into the next is noticed.
            std::memset(piece, i & 0xff, size);
            pieces.push_back(piece);
        }
        // Read only after all 3000 pieces are filled, so damage done by a later allocation shows
        // too.
        for (size_t i = 0; i < pieces.size(); ++i)
            for (const size_t at : {size_t(0), size - 1})
                ASSERT_EQ(pieces[i][at], i & 0xff) << "piece " << i << " overwritten";

        std::set<unsigned char*> givenBack;
        for (size_t i = 0; i < pieces.size(); i += 2) {
            pool.deallocate(pieces[i], size, kAlignment);
            givenBack.insert(pieces[i]);
        }
        std::set<unsigned char*> again;
        // Asks for exactly the 1500 pieces freed; one handed out twice would leave the set smaller
        // than givenBack.
        for (size_t i = 0; i < givenBack.size(); ++i)
            again.insert(static_cast<unsigned char*>(pool.allocate(size, kAlignment)));
        if (size <= 256) {
            EXPECT_EQ(again, givenBack) << "a node's size gets the nodes given back";
        }
        for (unsigned char* piece : again)
            pool.deallocate(piece, size, kAlignment);
        for (size_t i = 1; i < pieces.size(); i += 2)
            pool.deallocate(pieces[i], size, kAlignment);
    }
}

} // namespace
