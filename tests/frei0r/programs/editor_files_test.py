"""The Kdenlive effect file and the Shotcut filter against the filter itself:
both parse (xmllint, qmllint), every parameter they name is one that
`melt -query filter=frei0r.rq_velbrin` lists, and every factor, offset,
default and range gives the user value that the filter's own explanation
of the parameter gives."""

import re
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree

import yaml

from frei0r_programs import Setup

# "Distance = v * 500 pixels", "Weight Red = v * 400 - 200 %"
LINE = re.compile(r"^(?P<label>.+?) = v \* (?P<span>[\d.]+)(?: (?P<sign>[-+]) (?P<origin>[\d.]+))? ")
# "Tiling: round(v * 3) picks Off Repeat Mirror Slide"
ROUNDED = re.compile(r"^.+: round\(v \* (?P<steps>\d+)\) picks (?P<names>.+)$")
# "Blend Method: Negative Add when set, else Add"
THRESHOLD = re.compile(r"^.+: (?P<set>.+) when set, else (?P<unset>.+)$")


def filter_parameters(setup):
    """The filter's parameters as melt describes them, by name."""
    text = setup.run(["melt", "-query", "filter=frei0r.rq_velbrin"]).stdout
    document = yaml.safe_load(text[text.index("---"):])
    return {p["title"]: p for p in document["parameters"]}


def user_value(parameter, v):
    """The user value of frei0r value v by the filter's explanation."""
    description = parameter["description"]
    match = LINE.match(description)
    if match:
        origin = float(match["origin"] or 0.0) * (-1.0 if match["sign"] == "-" else 1.0)
        return v * float(match["span"]) + origin
    if description.startswith("Anchor"):
        return v * 100.0  # percent of the frame: "v * frame width"
    raise AssertionError(f"no line in {description!r}")


def choice_name(parameter, v):
    """The entry that frei0r value v picks, by the filter's explanation."""
    description = parameter["description"]
    match = ROUNDED.match(description)
    if match:
        return match["names"].split()[round(v * int(match["steps"]))]
    match = THRESHOLD.match(description)
    return match["set"] if v >= 0.5 else match["unset"]


class Checks:
    def __init__(self, setup, parameters):
        self.setup = setup
        self.parameters = parameters

    def expect(self, condition, what):
        if condition:
            print(f"ok   {what}")
        else:
            print(f"FAIL {what}")
            self.setup.failures += 1

    @staticmethod
    def same_default(v, parameter):
        """melt prints defaults to six significant digits."""
        return float(f"{v:g}") == float(parameter["default"])

    def close(self, a, b):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))

    def slider(self, editor, name, factor, offset, minimum, maximum, default_v):
        """A slider showing v * factor + offset from `minimum` to `maximum`
        (user units) whose default is frei0r value default_v."""
        what = f"{editor} {name}"
        parameter = self.parameters.get(name)
        self.expect(parameter is not None, f"{what} is a parameter of the filter")
        if parameter is None:
            return
        for v in (0.0, 0.3, 1.0):
            if not self.close(v * factor + offset, user_value(parameter, v)):
                self.expect(False, f"{what}: shows {v * factor + offset} at v = {v}, the filter reads "
                                   f"{user_value(parameter, v)}")
                return
        self.expect(self.same_default(default_v, parameter), f"{what}: default as the filter's")
        self.expect(minimum < default_v * factor + offset < maximum, f"{what}: default inside {minimum}..{maximum}")

    def choice(self, editor, name, names, values, default_v):
        what = f"{editor} {name}"
        parameter = self.parameters.get(name)
        self.expect(parameter is not None, f"{what} is a parameter of the filter")
        if parameter is None:
            return
        picked = [choice_name(parameter, v) for v in values]
        self.expect(picked == names, f"{what}: entries {names} pick {picked}")
        # Kdenlive finds the entry by the value's text shortened to six digits.
        self.expect(all(v == float(f"{v:g}") for v in values), f"{what}: values of six digits at most")
        default = choice_name(parameter, float(parameter["default"]))
        self.expect(choice_name(parameter, default_v) == default, f"{what}: default {default} as the filter's")


def check_kdenlive(setup, checks):
    setup.run(["xmllint", "--noout", setup.kdenlive])
    effect = ElementTree.parse(setup.kdenlive).getroot()
    checks.expect(effect.get("tag") == "frei0r.rq_velbrin" and effect.get("id") == effect.get("tag"),
                  "Kdenlive: tag and id name the filter")
    names = set()
    for p in effect.iter("parameter"):
        name = p.get("name")
        names.add(name)
        kind = p.get("type")
        if kind == "animated":
            # Kdenlive shows v * factor with no offset; a label says the offset
            # the slider leaves out ("Weight Red + 200").
            label = p.find("name").text
            shifted = re.search(r" \+ ([\d.]+)$", label)
            offset = -float(shifted[1]) if shifted else 0.0
            factor = float(p.get("factor"))
            checks.slider("Kdenlive", name, factor, offset, float(p.get("min")) + offset,
                          float(p.get("max")) + offset, float(p.get("default")))
        elif kind == "list":
            values = [float(v) for v in p.get("paramlist").split(";")]
            checks.choice("Kdenlive", name, p.find("paramlistdisplay").text.split(","), values,
                          float(p.get("default")))
        elif kind == "fixed":
            checks.expect(name == "reference_width" and p.get("default") == "%width",
                          "Kdenlive: the reference width is the project's")
        else:
            checks.expect(False, f"Kdenlive: {name} of unexpected type {kind}")
    checks.expect(names == set(checks.parameters), f"Kdenlive: every parameter once ({sorted(names)})")


def js_objects(text, name):
    """The objects of the array property `name` in the panel, as dicts."""
    body = re.search(rf"property var {name}: \[(.*?)\n    \]", text, re.S)[1]
    objects = []
    for line in re.findall(r"\{(.*)\},", body):
        quoted = re.sub(r"qsTr\(('[^']*')\)", r"\1", line)
        quoted = re.sub(r"(\w+):", r'"\1":', quoted).replace("'", '"')
        objects.append(yaml.safe_load("{" + quoted + "}"))
    return objects


def check_shotcut(setup, checks):
    meta, ui = setup.shotcut / "meta.qml", setup.shotcut / "ui.qml"
    qmllint = shutil.which("qmllint")
    if qmllint:
        setup.run([qmllint, meta, ui], env=dict(setup.env, QT_SELECT="qt5"))
    else:
        print("qmllint not found: the QML files are checked by their tables only")
    meta_text, ui_text = meta.read_text(), ui.read_text()
    checks.expect('mlt_service: "frei0r.rq_velbrin"' in meta_text, "Shotcut: the description names the filter")
    checks.expect('objectName: "rq_velbrin"' in meta_text, "Shotcut: its name for the filter, as projects save it")
    checks.expect("filter.set('reference_width', profile.width)" in ui_text,
                  "Shotcut: the reference width is the project's")
    checks.expect("threads" not in re.sub(r"//.*", "", ui_text), "Shotcut: the panel never sets threads")
    curves = {m[1]: (float(m[2]), float(m[3])) for m in
              re.finditer(r"property: '(\w+)'\s+isCurve: true\s+minimum: (\S+)\s+maximum: (\S+)", meta_text)}
    names = {"reference_width"}
    for s in js_objects(ui_text, "sliders"):
        names.add(s["property"])
        default_v = (s["value"] - s["offset"]) / s["factor"]
        checks.slider("Shotcut", s["property"], s["factor"], s["offset"], s["minimum"], s["maximum"], default_v)
        ends = tuple((end - s["offset"]) / s["factor"] for end in (s["minimum"], s["maximum"]))
        checks.expect(s["property"] in curves and all(map(checks.close, curves[s["property"]], ends)),
                      f"Shotcut {s['property']}: keyframe curve over the slider's ends")
    for c in js_objects(ui_text, "choices"):
        names.add(c["property"])
        checks.choice("Shotcut", c["property"], c["names"], c["values"], c["value"])
    checks.expect(names == set(checks.parameters), f"Shotcut: every parameter once ({sorted(names)})")
    checks.expect(set(curves) == names - {"negative_add", "tiling", "reference_width"},
                  "Shotcut: every slider keyframable")


def main():
    setup = Setup()
    checks = Checks(setup, filter_parameters(setup))
    check_kdenlive(setup, checks)
    check_shotcut(setup, checks)
    setup.finish()


if __name__ == "__main__":
    main()
