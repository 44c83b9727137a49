#ifndef REFILLSET_H
#define REFILLSET_H

#include <QVector>

#include <algorithm>
#include <vector>

// Replaces every member of an owned set (drops, waves) with count new ones made by make();
// negative counts give an empty set, counts above most are limited to it.
template <typename T, typename Make>
void refillSet(QVector<T*>& set, int count, int most, Make make)
{
    qDeleteAll(set);
    set.fill(nullptr);
    set.resize(std::clamp(count, 0, most));
    for (T*& member : set)
        member = make();
}

// The same for a set whose members live side by side in one block (drops, by the hundred
// thousand: no allocation of their own each). The members are made in order; the set points
// into the block, so its pointers hold until the next refill.
template <typename T, typename Make>
void refillBlock(std::vector<T>& block, QVector<T*>& set, int count, int most, Make make)
{
    set.clear();
    std::vector<T>().swap(block);
    const int size = std::clamp(count, 0, most);
    block.reserve(static_cast<std::size_t>(size));
    set.reserve(size);
    for (int i = 0; i < size; ++i) {
        block.push_back(make());
        set.append(&block.back());
    }
}

#endif
