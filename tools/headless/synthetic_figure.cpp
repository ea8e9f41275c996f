#include "headless/synthetic_figure.h"

#include <algorithm>
#include <cmath>

namespace headless {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

// A limb `length` long leaving `from` at `angle` radians from straight down
// (positive swings towards +x).
Vec Limb(Vec from, double angle, double length) {
    return from + Vec{std::sin(angle), -std::cos(angle)} * length;
}

struct Colour {
    double r, g, b;
};
constexpr Colour kSkin{0.86, 0.64, 0.50};
constexpr Colour kShirt{0.25, 0.45, 0.78};
constexpr Colour kTrousers{0.22, 0.22, 0.30};
constexpr Colour kHair{0.18, 0.11, 0.07};

// One rounded body part: a capsule from a to b with radius r.
struct Part {
    Vec a, b;
    double r;
    Colour colour;
    double front;  // how strongly its colour wins where parts overlap (arms over the torso)
    // Signed distance (negative inside) and the depth below the surface as a
    // fraction of the radius, for rounded shading.
    double Distance(Vec p, double* depth) const {
        const Vec ab = b - a;
        const double len2 = Dot(ab, ab);
        const double h = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const double d = Length(p - (a + ab * h)) - r;
        *depth = std::clamp(-d / r, 0.0, 1.0);
        return d;
    }
};

struct Pose {
    Part parts[16];
    int count = 0;
    Vec head;
    double head_r;
    double min_x, max_x, min_y, max_y;  // bounds, with margin
    // Where the face looks, for the turning performer. The defaults are the
    // plain front view, and leave the face arithmetic exactly as it was.
    double eye_hide[2] = {0.0, 0.0};  // per eye: added to its distance, hides it when large
    double face_shift = 0.0;          // face features moved sideways, in head radii
    double eye_spread = 1.0;          // eye distance from the face centre, 1 = front view
    double mouth_hide = 0.0;
    double back_hair = 0.0;           // hair lowered over the face: the back of the head
};

// Grows the pose's bounds to hold every part and the head, with a margin.
void SetBounds(Pose* pose) {
    pose->min_x = pose->max_x = pose->head.x;
    pose->min_y = pose->max_y = pose->head.y;
    for (int i = 0; i < pose->count; ++i) {
        for (Vec v : {pose->parts[i].a, pose->parts[i].b}) {
            pose->min_x = std::min(pose->min_x, v.x);
            pose->max_x = std::max(pose->max_x, v.x);
            pose->min_y = std::min(pose->min_y, v.y);
            pose->max_y = std::max(pose->max_y, v.y);
        }
    }
    const double margin = 0.12;
    pose->min_x -= margin;
    pose->max_x += margin;
    pose->min_y -= margin;
    pose->max_y += margin;
}

Pose MakePose(double aspect, double t) {
    Pose pose;
    const double walk = 2 * kPi * 0.9 * t;    // steps
    const double wave = 2 * kPi * 1.3 * t;    // waving hand
    const double sway = 0.02 * std::sin(2 * kPi * 0.35 * t);
    const double bob = 0.008 * std::fabs(std::sin(walk));
    const Vec hip{aspect * 0.5 + sway, 0.45 + bob};

    auto add = [&](Vec a, Vec b, double r, Colour c, double front = 0.0) {
        pose.parts[pose.count++] = Part{a, b, r, c, front};
    };

    // Legs: thighs swing opposite, shins trail with a bent knee.
    for (int side = -1; side <= 1; side += 2) {
        const double swing = 0.28 * std::sin(walk) * side;
        const Vec joint = hip + Vec{0.045 * side, 0.0};
        const Vec knee = Limb(joint, swing, 0.19);
        const Vec foot = Limb(knee, swing - 0.25 * std::max(0.0, std::sin(walk * side + kPi / 2)), 0.18);
        add(joint, knee, 0.047, kTrousers);
        add(knee, foot, 0.036, kTrousers);
        add(foot, foot + Vec{0.035, -0.005}, 0.022, kTrousers);  // shoe
    }
    // Torso, pelvis and neck.
    add(hip + Vec{0, 0.06}, hip + Vec{0, 0.21}, 0.085, kShirt);
    add(hip + Vec{-0.035, 0.02}, hip + Vec{0.035, 0.02}, 0.06, kTrousers);
    add(hip + Vec{0, 0.24}, hip + Vec{0, 0.30}, 0.026, kSkin);
    // Left arm swings against the legs; right arm is raised and waves.
    const Vec left_shoulder = hip + Vec{-0.10, 0.245};
    const Vec left_elbow = Limb(left_shoulder, -0.12 + 0.25 * std::sin(walk), 0.15);
    const Vec left_wrist = Limb(left_elbow, -0.05 + 0.35 * std::sin(walk), 0.14);
    add(left_shoulder, left_elbow, 0.032, kShirt, 0.02);
    add(left_elbow, left_wrist, 0.026, kSkin, 0.02);
    const Vec right_shoulder = hip + Vec{0.10, 0.245};
    const Vec right_elbow = Limb(right_shoulder, 2.1, 0.15);
    const Vec right_wrist = Limb(right_elbow, kPi - 0.15 + 0.45 * std::sin(wave), 0.14);
    add(right_shoulder, right_elbow, 0.032, kShirt, 0.02);
    add(right_elbow, right_wrist, 0.026, kSkin, 0.02);

    pose.head = hip + Vec{0.004 * std::sin(wave), 0.355};
    pose.head_r = 0.062;
    SetBounds(&pose);
    return pose;
}

double Ellipse(Vec p, Vec centre, double rx, double ry) {
    const Vec q{(p.x - centre.x) / rx, (p.y - centre.y) / ry};
    return Length(q) - 1.0;  // < 0 inside; a rough distance in radii
}

double Smooth(double edge0, double edge1, double x) {
    const double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

Colour Mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The head's colour at p: skin with hair on top, darker eyes and mouth.
Colour HeadColour(const Pose& pose, Vec p) {
    const double r = pose.head_r;
    const Colour c = Mix(kSkin, kHair, Smooth(0.25, 0.45, (p.y - pose.head.y) / r + pose.back_hair));
    double face = 1.0;
    for (int side = -1; side <= 1; side += 2) {
        const double ex = (0.36 * side * pose.eye_spread + pose.face_shift) * r;
        const double eye = Ellipse(p, pose.head + Vec{ex, 0.12 * r}, 0.17 * r, 0.11 * r) + pose.eye_hide[(side + 1) / 2];
        face = std::min(face, 0.35 + 0.65 * Smooth(-0.3, 0.3, eye));
    }
    const double mouth =
        Ellipse(p, pose.head + Vec{pose.face_shift * r, -0.45 * r}, 0.3 * r, 0.09 * r) + pose.mouth_hide;
    face = std::min(face, 0.5 + 0.5 * Smooth(-0.3, 0.3, mouth));
    return {c.r * face, c.g * face, c.b * face};
}

// Straight colour and coverage of the figure at p (units of frame height).
void Shade(const Pose& pose, Vec p, double pixel, Colour* out, double* coverage) {
    constexpr int kMaxShapes = 17;
    double dist[kMaxShapes];
    double front[kMaxShapes];
    Colour colour[kMaxShapes];
    int n = 0;

    // The head is an ellipse; its rough distance is scaled back to frame units.
    const double head_d = Ellipse(p, pose.head, pose.head_r * 0.88, pose.head_r) * pose.head_r * 0.9;
    double depth = std::clamp(-head_d / pose.head_r, 0.0, 1.0);
    dist[n] = head_d;
    front[n] = 0.02;  // the face is never covered by the neck
    colour[n++] = HeadColour(pose, p);
    for (int i = 0; i < pose.count && n < kMaxShapes; ++i) {
        double part_depth = 0;
        dist[n] = pose.parts[i].Distance(p, &part_depth);
        front[n] = pose.parts[i].front;
        colour[n++] = pose.parts[i].colour;
        depth = std::max(depth, part_depth);
    }

    // Shape: a smooth union, so joints melt into each other instead of creasing.
    double shape = dist[0];
    for (int i = 1; i < n; ++i) {
        const double k = 0.015;
        const double keep = std::clamp(0.5 + 0.5 * (dist[i] - shape) / k, 0.0, 1.0);  // 1: keep `shape`
        shape = dist[i] * (1 - keep) + shape * keep - k * keep * (1 - keep);
    }
    // Colour: the part that p is deepest in (parts in front favoured),
    // blended with near-equals over a short distance so seams are soft.
    double nearest = dist[0] - front[0];
    for (int i = 1; i < n; ++i) nearest = std::min(nearest, dist[i] - front[i]);
    Colour sum{0, 0, 0};
    double weight_sum = 0;
    for (int i = 0; i < n; ++i) {
        const double d = dist[i] - front[i];
        const double w = std::exp(-(d - nearest) / 0.006);
        sum = {sum.r + colour[i].r * w, sum.g + colour[i].g * w, sum.b + colour[i].b * w};
        weight_sum += w;
    }
    const Colour base{sum.r / weight_sum, sum.g / weight_sum, sum.b / weight_sum};

    // Rounded shading from the depth under the surface, a key light from the
    // upper left and a top-to-bottom gradient over the body.
    const double round = std::sqrt(depth * (2 - depth));
    const double key = 0.9 + 0.2 * std::clamp((pose.head.x - p.x) * 3.0, -1.0, 1.0);
    const double gradient = 0.75 + 0.35 * std::clamp((p.y - pose.min_y) / (pose.max_y - pose.min_y), 0.0, 1.0);
    const double light = (0.35 + 0.65 * round) * key * gradient;
    *out = {std::min(1.0, base.r * light), std::min(1.0, base.g * light), std::min(1.0, base.b * light)};
    // About one and a half pixels of soft edge.
    *coverage = std::clamp(0.5 - shape / (1.5 * pixel), 0.0, 1.0);
}

Colour Backdrop(double u, double v) {
    // A dim studio wall fading into a slightly lighter floor, with a vignette.
    const double floor = Smooth(0.14, 0.08, v);
    const double vignette = 1.0 - 0.35 * ((u - 0.5) * (u - 0.5) + (v - 0.55) * (v - 0.55));
    const double wall = 0.16 + 0.10 * v;
    return {(wall * 0.9 + floor * 0.12) * vignette, (wall * 0.95 + floor * 0.11) * vignette,
            (wall * 1.15 + floor * 0.10) * vignette};
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

std::vector<uint8_t> Draw(int w, int h, Pose (*make_pose)(double aspect, double t), double t,
                          FigureBackground background, double closeness = 1.0) {
    std::vector<uint8_t> out(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
    if (w <= 0 || h <= 0) return out;
    // Nearer, the frame shows a smaller part of the pose's space: 1 / closeness
    // of its height and of its stage's width, raised so that it keeps the figure
    // from the knees to the top of the head.
    const double zoom = std::max(1.0, closeness);
    const double aspect = double(w) / double(h) / zoom;
    const double pixel = 1.0 / (h * zoom);
    const double lift = 0.6 * (1.0 - 1.0 / zoom);
    const Pose pose = make_pose(aspect, t);
    const bool opaque = background == FigureBackground::kOpaque;

    for (int j = 0; j < h; ++j) {
        const double y = (j + 0.5) * pixel + lift;  // row 0 is the bottom
        for (int i = 0; i < w; ++i) {
            const double x = (i + 0.5) * pixel;
            Colour c{0, 0, 0};
            double coverage = 0;
            if (x >= pose.min_x && x <= pose.max_x && y >= pose.min_y && y <= pose.max_y)
                Shade(pose, {x, y}, pixel, &c, &coverage);
            uint8_t* px = &out[(size_t(j) * w + i) * 4];
            if (opaque) {
                const Colour bg = Backdrop(x / aspect, y);
                px[0] = Byte(c.r * coverage + bg.r * (1 - coverage));
                px[1] = Byte(c.g * coverage + bg.g * (1 - coverage));
                px[2] = Byte(c.b * coverage + bg.b * (1 - coverage));
                px[3] = 255;
            } else {
                // Premultiplied: colour scaled by coverage, rounded the same way
                // as alpha so no channel ever exceeds it.
                const uint8_t a = Byte(coverage);
                px[0] = std::min(a, Byte(c.r * coverage));
                px[1] = std::min(a, Byte(c.g * coverage));
                px[2] = std::min(a, Byte(c.b * coverage));
                px[3] = a;
            }
        }
    }
    return out;
}

// ------------------------------------------------------------ the performer
// A routine that gives the analysis fields something real to follow: the
// figure walks to one side of the stage and back to the middle, raises both
// arms and waves, walks to the other side, shows its back, walks back to the
// middle and starts over.

// One moment of the routine. Between two keys every value eases with a
// smoothstep, so movements start and stop softly, as a person's do.
struct Key {
    double t;                 // seconds into the routine
    double x;                 // stage position, -1 (left) .. 1 (right)
    double yaw;               // facing: 0 the viewer, +pi/2 looking right (+x), pi the back
    double walk;              // 0 standing .. 1 striding
    double raise_l, raise_r;  // arm on the -x / +x side: 0 hanging .. 1 overhead
    double wave;              // forearms waving on raised arms, 0 .. 1
};

constexpr double kProfile = 1.2;  // between three-quarter and profile: how it looks while walking
constexpr Key kRoutine[] = {
    {0.0, 0.0, 0.0, 0, 0, 0, 0},
    {0.5, 0.0, kProfile, 0, 0, 0, 0},  // turns to the right
    {0.9, 0.05, kProfile, 1, 0, 0, 0},  // sets off
    {2.8, 0.9, kProfile, 1, 0, 0, 0},
    {3.2, 0.95, 0.0, 0, 0, 0, 0},        // stops and faces the viewer
    {3.6, 0.95, -kProfile, 0, 0, 0, 0},  // turns to the left
    {4.0, 0.85, -kProfile, 1, 0, 0, 0},
    {5.6, 0.05, -kProfile, 1, 0, 0, 0},
    {6.0, 0.0, 0.0, 0, 0, 0, 0},  // stops in the middle, facing the viewer
    {6.8, 0.0, 0.0, 0, 1, 1, 0},  // raises both arms
    {8.0, 0.0, 0.0, 0, 1, 1, 1},  // waves them overhead
    {8.6, 0.0, 0.0, 0, 0, 1, 1},  // lowers one, keeps waving the other
    {9.2, 0.0, 0.0, 0, 0, 0, 0},
    {9.6, 0.0, -kProfile, 0, 0, 0, 0},  // turns to the left again
    {10.0, -0.1, -kProfile, 1, 0, 0, 0},
    {11.6, -0.9, -kProfile, 1, 0, 0, 0},
    {12.0, -0.95, -kProfile, 0, 0, 0, 0},
    {12.8, -0.95, -kPi, 0, 0, 0, 0},                 // shows its back
    {13.6, -0.95, -2 * kPi + kProfile, 0, 0, 0, 0},  // and turns on round to the right
    {14.0, -0.85, -2 * kPi + kProfile, 1, 0, 0, 0},
    {15.6, -0.05, -2 * kPi + kProfile, 1, 0, 0, 0},
    {16.0, 0.0, -2 * kPi, 0, 0, 0, 0},  // back where it started (a full turn is the front view)
};

Key Routine(double t) {
    constexpr size_t n = sizeof(kRoutine) / sizeof(kRoutine[0]);
    const double period = kRoutine[n - 1].t;
    double u = std::fmod(t, period);
    if (u < 0) u += period;
    size_t i = 0;
    while (i + 2 < n && kRoutine[i + 1].t <= u) ++i;
    const Key& a = kRoutine[i];
    const Key& b = kRoutine[i + 1];
    const double s = Smooth(a.t, b.t, u);
    auto mix = [s](double x, double y) { return x + (y - x) * s; };
    return {u,
            mix(a.x, b.x),
            mix(a.yaw, b.yaw),
            mix(a.walk, b.walk),
            mix(a.raise_l, b.raise_l),
            mix(a.raise_r, b.raise_r),
            mix(a.wave, b.wave)};
}

Pose MakePerformerPose(double aspect, double t) {
    Pose pose;
    const Key k = Routine(t);
    // Cadences run on the raw time, so steps and waves never jump at the
    // routine's loop point.
    const double step = 2 * kPi * 0.9 * t;
    const double wave = 2 * kPi * 1.6 * t;
    const double facing = std::sin(k.yaw);   // +1 looking towards +x
    const double frontal = std::cos(k.yaw);  // +1 the viewer, -1 the back
    const double width = 0.45 + 0.55 * std::fabs(frontal);  // shoulders and hips narrow in profile
    const double stride = std::sin(step);
    // The stage is as wide as the frame allows with the raised arms inside it.
    const double travel = std::max(0.0, aspect * 0.5 - 0.47);
    // A little lower than SyntheticFigure, so raised hands stay in the frame.
    const Vec hip{aspect * 0.5 + k.x * travel, 0.42 + 0.010 * std::fabs(stride) * k.walk};

    auto add = [&](Vec a, Vec b, double r, Colour c, double front = 0.0) {
        pose.parts[pose.count++] = Part{a, b, r, c, front};
    };

    // Legs swing along the walking direction (seen from the front they only
    // carry the weight); the knee of the leg coming forward bends back.
    for (int side = -1; side <= 1; side += 2) {
        const double thigh = 0.42 * stride * side * k.walk * facing;
        const double lift = std::max(0.0, std::cos(step + (side > 0 ? 0.0 : kPi)));
        const Vec joint = hip + Vec{0.045 * side * width, 0.0};
        const Vec knee = Limb(joint, thigh, 0.19);
        const Vec foot = Limb(knee, thigh - 0.6 * lift * k.walk * facing, 0.18);
        const double near = 0.01 * side * facing;  // which leg is nearer the viewer in profile
        add(joint, knee, 0.047, kTrousers, near);
        add(knee, foot, 0.036, kTrousers, near);
        add(foot, foot + Vec{0.035 * facing, -0.005}, 0.022, kTrousers, near);  // shoe points ahead
    }
    add(hip + Vec{0, 0.06}, hip + Vec{0, 0.21}, 0.085 * (0.75 + 0.25 * std::fabs(frontal)), kShirt);
    add(hip + Vec{-0.035 * width, 0.02}, hip + Vec{0.035 * width, 0.02}, 0.06, kTrousers);
    add(hip + Vec{0, 0.24}, hip + Vec{0, 0.30}, 0.026, kSkin);

    // Arms hang and swing against the legs, or go up to wave overhead.
    for (int side = -1; side <= 1; side += 2) {
        const double raise = side < 0 ? k.raise_l : k.raise_r;
        const double swing = -0.35 * stride * side * k.walk * facing * (1 - raise);
        const double upper = side * (0.12 + (2.55 - 0.12) * raise) + swing;
        const double waving = 0.55 * k.wave * std::sin(wave + (side > 0 ? 0.0 : 1.3));
        const double forearm = upper + 0.6 * swing + raise * side * (0.25 + waving);
        const Vec shoulder = hip + Vec{0.10 * side * width, 0.245};
        const Vec elbow = Limb(shoulder, upper, 0.15);
        const Vec wrist = Limb(elbow, forearm, 0.14);
        const double front = 0.02 + 0.01 * side * facing;
        add(shoulder, elbow, 0.032, kShirt, front);
        add(elbow, wrist, 0.026, kSkin, front);
    }

    pose.head = hip + Vec{0.012 * facing + 0.004 * k.wave * std::sin(wave), 0.355};
    pose.head_r = 0.062;
    // The face as features on a turning sphere: eyes 0.64 rad either side of
    // the facing direction, each hidden once it turns away from the viewer.
    pose.face_shift = 0.48 * facing;
    pose.eye_spread = frontal;
    for (int side = -1; side <= 1; side += 2)
        pose.eye_hide[(side + 1) / 2] = 3.0 * Smooth(0.15, -0.1, std::cos(k.yaw + side * 0.64));
    pose.mouth_hide = 3.0 * Smooth(0.3, -0.1, frontal);
    pose.back_hair = 1.2 * Smooth(0.2, -0.6, frontal);
    SetBounds(&pose);
    return pose;
}

}  // namespace

std::vector<uint8_t> SyntheticFigure(int w, int h, double t, FigureBackground background) {
    return Draw(w, h, MakePose, t, background);
}

std::vector<uint8_t> SyntheticPerformer(int w, int h, double t, FigureBackground background, double closeness) {
    return Draw(w, h, MakePerformerPose, t, background, closeness);
}

}  // namespace headless
