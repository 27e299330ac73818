// While one lives, fft cannot get one of its tables: 1 the cosine table,
// 2 the sine table; the heap serves the other.
#pragma once

#include <cstddef>
#include <memory>

#include "transform/fft.h"

namespace transform_test {

struct FailingFftTable {
    explicit FailingFftTable(int table) {
        failing = table;
        replaced = transform::fft_set_table_allocation(refuse_one);
    }
    ~FailingFftTable() { transform::fft_set_table_allocation(replaced); }
    FailingFftTable(const FailingFftTable&) = delete;
    FailingFftTable& operator=(const FailingFftTable&) = delete;

    static std::unique_ptr<double[]> refuse_one(std::size_t size, int table) {
        if (table == failing) return nullptr;
        return std::make_unique<double[]>(size);
    }

    inline static int failing = 0;
    transform::FftTableAllocation replaced;
};

}  // namespace transform_test
