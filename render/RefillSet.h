#ifndef REFILLSET_H
#define REFILLSET_H

#include <QVector>

#include <algorithm>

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

#endif
