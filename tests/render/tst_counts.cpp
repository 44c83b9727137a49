#include "objects/CRainDrop.h"
#include "objects/CRainGL.h"
#include "objects/CTornadoDrop.h"
#include "objects/CTornadoGL.h"
#include "render/base/CTrigTable.h"
#include "render/base/RefillSet.h"
#include "sea/CSeaGL.h"
#include "sea/CSeaWave.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// A member that knows when it was made and how many of its kind are alive.
struct Member
{
    static int alive;
    int madeAs = 0;

    explicit Member(int n) : madeAs(n) { ++alive; }
    Member(const Member& other) : madeAs(other.madeAs) { ++alive; }
    Member& operator=(const Member&) = default;
    ~Member() { --alive; }
};

int Member::alive = 0;

// A scene object that owns a set made anew for a count: the sea's waves, the rain's drops, the
// tornado's drops.
class Owner
{
public:
    virtual ~Owner() = default;
    virtual void setCount(int count) = 0;
    virtual int count() const = 0;
    virtual int held() const = 0;
    // Moves every member on by a few frames, so that none is as it was made.
    virtual void age() = 0;
    // How many members are as they were made (a missing member is not).
    virtual int fresh() const = 0;
};

class SeaWaves : public Owner
{
public:
    void setCount(int count) override { m_sea.setWaveCount(count); }
    int count() const override { return m_sea.waveCount(); }
    int held() const override { return m_sea.waves().size(); }
    // A wave is made with its phase short of a full turn; it gains a tenth a frame.
    void age() override
    {
        for (CSeaWave* wave : m_sea.waves()) {
            for (int i = 0; i < 70; ++i)
                wave->advance();
        }
    }
    int fresh() const override
    {
        const auto& w = m_sea.waves();
        return std::count_if(w.begin(), w.end(),
                             [](const CSeaWave* wave) { return wave && wave->phase() < 6.2832; });
    }

private:
    const CTrigTable m_cos{CTrigTable::Cosine};
    CSeaGL m_sea{&m_cos};
};

class RainDrops : public Owner
{
public:
    void setCount(int count) override { m_rain.setDropCount(count); }
    int count() const override { return m_rain.dropCount(); }
    int held() const override { return m_rain.drops().size(); }
    // Drops fall at least 0.2 a frame from 50 up, so five frames bring none to the ground.
    void age() override
    {
        for (CRainDrop* drop : m_rain.drops()) {
            for (int i = 0; i < 5; ++i)
                drop->move();
        }
    }
    int fresh() const override
    {
        const auto& d = m_rain.drops();
        return std::count_if(d.begin(), d.end(),
                             [](const CRainDrop* drop) { return drop && drop->z == 50.0; });
    }

private:
    CRainGL m_rain;
};

class TornadoDrops : public Owner
{
public:
    void setCount(int count) override { m_tornado.setDropCount(count); }
    int count() const override { return m_tornado.dropCount(); }
    int held() const override { return m_tornado.drops().size(); }
    // Tops are at least 40 up, so five frames bring none back to the foot.
    void age() override
    {
        for (CTornadoDrop* drop : m_tornado.drops()) {
            for (int i = 0; i < 5; ++i)
                drop->move();
        }
    }
    int fresh() const override
    {
        const auto& d = m_tornado.drops();
        return std::count_if(d.begin(), d.end(), [](const CTornadoDrop* drop) {
            return drop && drop->z == -1.0 && drop->orbit == 0.0 && drop->angle == 0.0;
        });
    }

private:
    const CTrigTable m_cos{CTrigTable::Cosine};
    const CTrigTable m_sin{CTrigTable::Sine};
    CTornadoGL m_tornado{&m_cos, &m_sin};
};

enum class OwnerKind { SeaWaves, RainDrops, TornadoDrops };

std::unique_ptr<Owner> makeOwner(OwnerKind kind)
{
    switch (kind) {
    case OwnerKind::SeaWaves:
        return std::make_unique<SeaWaves>();
    case OwnerKind::RainDrops:
        return std::make_unique<RainDrops>();
    case OwnerKind::TornadoDrops:
        return std::make_unique<TornadoDrops>();
    }
    return nullptr;
}

// What every owner is filled with before the count under test.
constexpr int Before = 7;

} // namespace

Q_DECLARE_METATYPE(OwnerKind)

class TestCounts : public QObject
{
    Q_OBJECT

private slots:
    void refillRule_data();
    void refillRule();
    void owners_data();
    void owners();
};

void TestCounts::refillRule_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("most negative") << INT_MIN << 0;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("fewer than before") << 2 << 2;
    QTest::newRow("as many as before") << 3 << 3;
    QTest::newRow("the most") << 5 << 5;
    QTest::newRow("above the most") << 6 << 5;
    QTest::newRow("largest int") << INT_MAX << 5;
}

// Both kinds of set, each holding three old members, refilled with at most five: the old
// members are gone and the new ones are made once each, in order.
void TestCounts::refillRule()
{
    QFETCH(int, count);
    QFETCH(int, expected);
    Member::alive = 0; // whatever a failed row before left
    const int most = 5;
    int made = 0;
    const auto make = [&made] { return Member(100 + made++); };

    QVector<Member*> set{new Member(-1), new Member(-2), new Member(-3)};
    refillSet(set, count, most, [&make] { return new Member(make()); });
    QCOMPARE(made, expected);
    QCOMPARE(set.size(), expected);
    QCOMPARE(Member::alive, expected);
    for (int i = 0; i < set.size(); ++i)
        QCOMPARE(set[i]->madeAs, 100 + i);
    qDeleteAll(set);

    made = 0;
    std::vector<Member> block{Member(-1), Member(-2), Member(-3)};
    QVector<Member*> members{&block[0], &block[1], &block[2]};
    refillBlock(block, members, count, most, make);
    QCOMPARE(made, expected);
    QCOMPARE(int(block.size()), expected);
    QCOMPARE(members.size(), expected);
    QCOMPARE(Member::alive, expected);
    for (int i = 0; i < members.size(); ++i) {
        QCOMPARE(members[i], &block[i]);
        QCOMPARE(members[i]->madeAs, 100 + i);
    }
}

void TestCounts::owners_data()
{
    QTest::addColumn<OwnerKind>("owner");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    // The limits as a user meets them are written out, not read from the classes.
    const struct
    {
        const char* name;
        OwnerKind kind;
        int inside;
        int limit;
    } owners[] = {
        {"sea waves", OwnerKind::SeaWaves, 10, 1000},
        {"rain drops", OwnerKind::RainDrops, 20000, 1000000},
        {"tornado drops", OwnerKind::TornadoDrops, 20000, 1000000},
    };
    for (const auto& o : owners) {
        const auto row = [&o](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", o.name, what) << o.kind;
        };
        row("negative") << -1 << 0;
        row("most negative") << INT_MIN << 0;
        row("none") << 0 << 0;
        row("inside") << o.inside << o.inside;
        row("the same count again") << Before << Before;
        row("the most") << o.limit << o.limit;
        row("above the most") << o.limit + 1 << o.limit;
        row("largest int") << INT_MAX << o.limit;
    }
}

// A count is always met with a whole set of new members, also when it is unchanged; the count
// is limited to 0 .. the owner's most.
void TestCounts::owners()
{
    QFETCH(OwnerKind, owner);
    QFETCH(int, count);
    QFETCH(int, expected);
    const std::unique_ptr<Owner> o = makeOwner(owner);
    o->setCount(Before);
    o->age();
    QCOMPARE(o->fresh(), 0);
    o->setCount(count);
    QCOMPARE(o->count(), expected);
    QCOMPARE(o->held(), expected);
    QCOMPARE(o->fresh(), expected);
}

QTEST_APPLESS_MAIN(TestCounts)
#include "tst_counts.moc"
