// The easing curves of the Tween script: every kind at the start, the middle
// and the end of its duration, and the worked values of its edge cases.
#include "GameUnitFixture.h"

#include <cmath>

namespace {

constexpr double kStart = 3;
constexpr double kChange = 5;
constexpr double kDuration = 10;

class TweenTest : public GameUnitTest {
protected:
    double Tween(double kind, double t, double b = kStart, double c = kChange, double d = kDuration) {
        return RunScript(fwl_Script_Tween, Spawn(), kind, t, b, c, d).Real();
    }
};

// The elastic curves' middle value from their formulas, at full precision.
double ElasticAtHalf(int kind) {
    const double pi2 = 2 * M_PI;
    if (kind == 21) {
        const double p = 0.3, s = p / pi2 * M_PI / 2;
        return -(std::pow(2, -5) * std::sin((-0.5 - s) * pi2 / p));
    }
    if (kind == 22) {
        const double p = 0.3, s = p / pi2 * M_PI / 2;
        return std::pow(2, -5) * std::sin((0.5 - s) * pi2 / p) + 1;
    }
    return 0.5;  // in-out: H = 1 takes the second half's formula at its start
}

double BounceOut(double u) {
    if (u < 1 / 2.75) return 7.5625 * u * u;
    if (u < 2 / 2.75) return 7.5625 * (u - 1.5 / 2.75) * (u - 1.5 / 2.75) + 0.75;
    if (u < 2.5 / 2.75) return 7.5625 * (u - 2.25 / 2.75) * (u - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (u - 2.625 / 2.75) * (u - 2.625 / 2.75) + 0.984375;
}

// The share of the change reached at half the duration, per kind.
double ShareAtHalf(int kind) {
    switch (kind) {
        case 0: return 0.25;
        case 1: return 0.75;
        case 3: return 0.125;
        case 4: return 0.875;
        case 6: return 0.0625;
        case 7: return 0.9375;
        case 9: return 1.0 / 32;
        case 10: return 31.0 / 32;
        case 12: return 1 - std::cos(M_PI / 4);
        case 13: return std::sin(M_PI / 4);
        case 15: return std::pow(2, -5);
        case 16: return 1 - std::pow(2, -5);
        case 18: return 1 - std::sqrt(0.75);
        case 19: return std::sqrt(0.75);
        case 21:
        case 22:
        case 23: return ElasticAtHalf(kind);
        case 24: return 0.25 * (2.70158 * 0.5 - 1.70158);
        case 25: return 0.25 * (2.70158 * -0.5 + 1.70158) + 1;
        case 27: return 1 - BounceOut(0.5);
        case 28: return BounceOut(0.5);
        default: return 0.5;  // the in-out curves are symmetric about the middle
    }
}

TEST_F(TweenTest, EveryKindStartsAtTheStartPassesItsMiddleAndEndsAtTheEnd) {
    for (int kind = 0; kind <= 29; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_NEAR(Tween(kind, 0), kStart, 1e-9);
        // sin and arcsin work in single precision.
        EXPECT_NEAR(Tween(kind, kDuration / 2), kStart + kChange * ShareAtHalf(kind), 1e-6);
        EXPECT_NEAR(Tween(kind, kDuration), kStart + kChange, 1e-6);
    }
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(TweenTest, KindsOutsideTheTableAreLinearAndKindsAreTruncated) {
    for (double kind : {30.0, 100.0, -1.0, -7.0}) {
        EXPECT_DOUBLE_EQ(Tween(kind, 4), kStart + kChange * 0.4) << kind;
    }
    EXPECT_DOUBLE_EQ(Tween(2.7, 3), Tween(2, 3));
    EXPECT_DOUBLE_EQ(Tween(-0.5, 3), Tween(0, 3));
    EXPECT_NE(Tween(2, 3), Tween(3, 3));
}

TEST_F(TweenTest, ExponentialGuardsTakeTheEpsilonAndGiveExactEnds) {
    EXPECT_EQ(Tween(15, 1e-10), kStart);
    EXPECT_NE(Tween(15, 1e-6), kStart);
    EXPECT_EQ(Tween(16, kDuration - 5e-11), kStart + kChange);
    EXPECT_NE(Tween(16, kDuration - 1e-6), kStart + kChange);
    EXPECT_EQ(Tween(17, 0), kStart);
    EXPECT_EQ(Tween(17, kDuration), kStart + kChange);
}

TEST_F(TweenTest, BounceEndsExactlyAndItsInOutIsContinuousAtTheMiddle) {
    EXPECT_DOUBLE_EQ(Tween(27, 0), kStart);
    EXPECT_NEAR(Tween(27, kDuration), kStart + kChange, 1e-12);
    EXPECT_NEAR(Tween(29, kDuration / 2), kStart + kChange * 0.5, 1e-9);
    EXPECT_NEAR(Tween(29, kDuration / 2 - 1e-7), kStart + kChange * 0.5, 1e-5);
}

TEST_F(TweenTest, TheBackCurvesOvershoot) {
    EXPECT_LT(Tween(24, 2), kStart);
    EXPECT_GT(Tween(25, 8), kStart + kChange);
}

TEST_F(TweenTest, ElasticCurvesWithANegativeChangeUseAQuarterPeriodPhase) {
    const double value = Tween(22, 5, 10, -4, 10);
    const double p = 3, s = p * 0.25;
    EXPECT_NEAR(value, -4 * std::pow(2, -5) * std::sin((5 - s) * 2 * M_PI / p) - 4 + 10, 1e-6);
}

TEST_F(TweenTest, TheConstantsAreTheGamesFifteenDigitValues) {
    // Sine in-out at a third of the way uses 3.14159265358979, not pi.
    const double t = 10.0 / 3;
    EXPECT_NEAR(Tween(14, t), (kChange * -0.5) * (std::cos(t * 3.14159265358979 / kDuration) - 1) + kStart, 1e-14);
    // Bounce out in each of its four pieces.
    struct Piece {
        double u, share;
    };
    const Piece pieces[] = {
        {0.25, 7.5625 * 0.25 * 0.25},
        {0.6, 7.5625 * (0.6 - 0.545454545454545) * (0.6 - 0.545454545454545) + 0.75},
        {0.85, 7.5625 * (0.85 - 0.818181818181818) * (0.85 - 0.818181818181818) + 0.9375},
        {0.95, 7.5625 * (0.95 - 0.954545454545455) * (0.95 - 0.954545454545455) + 0.984375},
    };
    for (const Piece& piece : pieces) {
        EXPECT_NEAR(Tween(28, piece.u * kDuration), kChange * piece.share + kStart, 1e-12) << piece.u;
    }
    // A threshold itself belongs to the next piece: equal within the epsilon is not less.
    const double threshold = 0.363636363636364;
    EXPECT_NEAR(Tween(28, threshold * kDuration),
                kChange * (7.5625 * (threshold - 0.545454545454545) * (threshold - 0.545454545454545) + 0.75) + kStart,
                1e-12);
}

TEST_F(TweenTest, AChangeOfZeroInTheElasticCurvesReportsTheArcSine) {
    Tween(21, 5, 1, 0, 10);
    EXPECT_NE(errors.Text().find("arcsin"), std::string::npos) << errors.Text();
}

}  // namespace
