// The priority queue chooses the pair its scan chooses, whatever it holds and
// whatever the precision: driven beside a model that keeps the two arrays and
// scans them as the queue's rules say (the candidate replaced only by a pair
// that compares smaller, or larger, with the ds precision; a removed pair's
// place taken by the last one), through adds, priority changes, deletes of
// values, of the smallest and of the largest, copies and text reads, with
// priorities that tie, lie within the precision of each other, are 0 and -0,
// infinite, NaN, texts or 64-bit integers, and with the precision changed.
#include "ds/DsHandles.h"
#include "ds/DsPriority.h"
#include "ds/DsValues.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include "gtest/gtest.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct ModelPair {
    double value;  // each value distinct: a pair's identity
    CTaggedValue priority;
};

class PriorityModel {
public:
    ~PriorityModel() { Clear(); }

    void Add(double value, const CTaggedValue& priority) {
        ModelPair pair{value, TaggedValue_Undefined()};
        TaggedValue_Copy(&pair.priority, &priority);
        m_pairs.push_back(pair);
    }
    int32_t Choose(int32_t winningOrder) const {
        if (m_pairs.empty()) return -1;
        int32_t chosen = 0;
        for (int32_t i = 1; i < static_cast<int32_t>(m_pairs.size()); ++i) {
            if (DsValue_Compare(&m_pairs[i].priority, &m_pairs[chosen].priority) == winningOrder) chosen = i;
        }
        return chosen;
    }
    void Remove(int32_t index) {
        TaggedValue_Release(&m_pairs[index].priority);
        m_pairs[index] = m_pairs.back();
        m_pairs.pop_back();
    }
    void Change(int32_t index, const CTaggedValue& priority) { TaggedValue_Copy(&m_pairs[index].priority, &priority); }
    // The first pair whose value compares equal (with a precision of 0, none does).
    int32_t Find(double value) const {
        const CTaggedValue wanted = TaggedValue_Real(value);
        for (int32_t i = 0; i < static_cast<int32_t>(m_pairs.size()); ++i) {
            const CTaggedValue held = TaggedValue_Real(m_pairs[i].value);
            if (DsValue_Compare(&held, &wanted) == 0) return i;
        }
        return -1;
    }
    void Clear() {
        for (ModelPair& pair : m_pairs) TaggedValue_Release(&pair.priority);
        m_pairs.clear();
    }
    const std::vector<ModelPair>& Pairs() const { return m_pairs; }

private:
    std::vector<ModelPair> m_pairs;
};

class DsPriorityOrderTest : public ::testing::Test {
protected:
    void TearDown() override { DsPrecision_Set(kDsDefaultPrecision); }

    CTaggedValue Priority(bool anyKind) {
        CTaggedValue priority = TaggedValue_Real(0.0);
        switch (Pick(16)) {
            case 0: priority.real = -0.0; break;
            case 1: priority.real = 1.0 + Pick(3) * 4e-9; break;  // within the default precision of 1
            case 2: priority.real = std::numeric_limits<double>::infinity(); break;
            case 3: priority.real = -std::numeric_limits<double>::infinity(); break;
            case 4: priority.real = std::numeric_limits<double>::quiet_NaN(); break;
            case 5: priority.real = 1e300; break;  // infinite in single precision
            case 6: TaggedValue_SetString(&priority, Pick(2) == 0 ? "a" : "b"); break;
            case 7:
                priority.kind = KIND_INT64;
                priority.i64 = Pick(3);
                break;
            case 8: priority.real = 0.25 * Pick(9); break;  // within a precision of 0.5 of each other
            default: priority.real = Pick(40) - 20; break;  // ties
        }
        const bool ordered = priority.kind == KIND_REAL && std::isfinite(DsValue_SingleOf(priority.real));
        if (!anyKind && !ordered) {
            TaggedValue_Release(&priority);
            priority = TaggedValue_Real(Pick(40) - 20);
        }
        return priority;
    }
    int32_t Pick(int32_t below) { return std::uniform_int_distribution<int32_t>(0, below - 1)(m_random); }

    // The queue's arrays are the model's, slot by slot.
    static void ExpectSame(CDS_Priority& queue, const PriorityModel& model, int32_t step) {
        ASSERT_EQ(queue.Size(), static_cast<int32_t>(model.Pairs().size())) << "step " << step;
        for (int32_t i = 0; i < queue.Size(); ++i) {
            ASSERT_EQ(queue.ValueAt(i)->real, model.Pairs()[i].value) << "step " << step << ", slot " << i;
        }
    }

    std::mt19937 m_random{11};
};

TEST_F(DsPriorityOrderTest, ChoosesWhatTheScanChooses) {
    const double precisions[] = {kDsDefaultPrecision, 0.0, 0.5, 3.0};
    CDS_Priority queue;
    PriorityModel model;
    double nextValue = 1.0;
    // Mostly plain reals for long stretches, where the queue answers without
    // its scan; now and then a priority it cannot order.
    for (int32_t step = 0; step < 30000; ++step) {
        const int operation = Pick(100);
        // Plain reals only for most of each stretch, where the queue answers
        // without its scan; then priorities of every kind too.
        const bool anyKind = step % 4000 >= 2500;
        if (step % 4000 == 0) {
            queue.Clear();
            model.Clear();
        }
        if (operation < 45) {
            CTaggedValue priority = Priority(anyKind);
            const CTaggedValue value = TaggedValue_Real(nextValue);
            queue.Add(&value, &priority);
            model.Add(nextValue, priority);
            nextValue += 10.0;  // values stay apart by more than any precision
            TaggedValue_Release(&priority);
        } else if (operation < 75) {
            const int32_t winningOrder = operation < 60 ? -1 : 1;
            const int32_t expected = model.Choose(winningOrder);
            CTaggedValue out = TaggedValue_Undefined();
            if (winningOrder < 0) {
                queue.DeleteMin(&out);
            } else {
                queue.DeleteMax(&out);
            }
            ASSERT_EQ(out.real, expected >= 0 ? model.Pairs()[expected].value : 0.0) << "step " << step;
            if (expected >= 0) model.Remove(expected);
            TaggedValue_Release(&out);
        } else if (operation < 85) {
            const int32_t min = model.Choose(-1), max = model.Choose(1);
            const CTaggedValue* foundMin = queue.FindMin();
            const CTaggedValue* foundMax = queue.FindMax();
            ASSERT_EQ(foundMin != nullptr ? foundMin->real : -1.0, min >= 0 ? model.Pairs()[min].value : -1.0)
                << "step " << step;
            ASSERT_EQ(foundMax != nullptr ? foundMax->real : -1.0, max >= 0 ? model.Pairs()[max].value : -1.0)
                << "step " << step;
        } else if (operation < 92 && !model.Pairs().empty()) {
            const double value = model.Pairs()[static_cast<size_t>(Pick(static_cast<int32_t>(model.Pairs().size())))].value;
            const CTaggedValue key = TaggedValue_Real(value);
            if (Pick(2) == 0) {
                CTaggedValue priority = Priority(anyKind);
                queue.ChangePriority(&key, &priority);
                if (model.Find(value) >= 0) model.Change(model.Find(value), priority);
                TaggedValue_Release(&priority);
            } else {
                queue.DeleteValue(&key);
                if (model.Find(value) >= 0) model.Remove(model.Find(value));
            }
        } else if (operation < 96) {
            DsPrecision_Set(precisions[Pick(4)]);
        } else if (operation < 98) {
            // Through a copy and through the text form.
            CDS_Priority copy;
            copy.Assign(&queue);
            char* text = copy.WriteText();
            ASSERT_TRUE(queue.ReadText(text, false));
            MemoryManager_FreeBlock(text);
        }
        ExpectSame(queue, model, step);
    }
}

// A thousand pairs of distinct priorities in a shuffled order come out
// smallest first, and equal priorities lowest place first.
TEST_F(DsPriorityOrderTest, DistinctAndEqualPrioritiesDrainInTheirOrder) {
    CDS_Priority queue;
    for (int32_t i = 0; i < 1000; ++i) {
        const CTaggedValue value = TaggedValue_Real(i);
        const CTaggedValue priority = TaggedValue_Real((i * 7919) % 1000);
        queue.Add(&value, &priority);
    }
    CTaggedValue out = TaggedValue_Undefined();
    for (int32_t expected = 0; expected < 1000; ++expected) {
        queue.DeleteMin(&out);
        ASSERT_EQ(static_cast<int32_t>(out.real) * 7919 % 1000, expected);
    }
    for (const char* name : {"a", "b", "c"}) {
        CTaggedValue value = TaggedValue_Undefined();
        TaggedValue_SetString(&value, name);
        const CTaggedValue priority = TaggedValue_Real(1.0);
        queue.Add(&value, &priority);
        TaggedValue_Release(&value);
    }
    // "a" (place 0), then "c" (moved into place 0), then "b".
    for (const char* expected : {"a", "c", "b"}) {
        queue.DeleteMin(&out);
        ASSERT_EQ(out.kind, KIND_STRING);
        EXPECT_STREQ(out.str, expected);
    }
    TaggedValue_Release(&out);
}

}  // namespace
