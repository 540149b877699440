"""Prints what the accessibility bus tells of a program's windows.

Usage: accessible.py PID

One JSON object a line for each widget shown on the screen, parents
before their children: its path of child indices from the application,
its role and name, the names of the labels it is labelled by, where it
is on the screen, the text and the value it offers, and whether it is
checked and whether it has the keyboard focus.  Lists and tables are
left closed: a font list has hundreds of rows that no test reads.

Runs under an interpreter that has pyatspi, which need not be the one
running the tests.
"""

import json
import sys

import pyatspi
from gi.repository import GLib

CLOSED = ("list", "table", "tree table")
STATES = {"checked": pyatspi.STATE_CHECKED,
	"focused": pyatspi.STATE_FOCUSED}


def offered(accessible, query, read):
	"""What read gets from the interface that the method named query
	of accessible returns, or None if it does not offer that
	interface."""
	try:
		return read(getattr(accessible, query)())
	except NotImplementedError:
		return None


def labels(accessible):
	return [target.name for relation in accessible.getRelationSet()
		if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
		for target in (relation.getTarget(index) for index in
			range(relation.getNTargets()))]


def describe(accessible, path):
	states = accessible.getState()
	box = offered(accessible, "queryComponent",
		lambda c: c.getExtents(pyatspi.DESKTOP_COORDS))
	return {"path": path, "role": accessible.getRoleName(),
		"name": accessible.name, "labels": labels(accessible),
		"box": None if box is None else [box.x, box.y, box.width,
			box.height],
		"text": offered(accessible, "queryText",
			lambda t: t.getText(0, -1)),
		"value": offered(accessible, "queryValue",
			lambda v: v.currentValue),
		"states": [name for name, state in STATES.items()
			if states.contains(state)]}


def walk(accessible, path):
	"""A widget that goes while it is read, such as a dialog that is
	being closed, is left out with its children."""
	try:
		if not accessible.getState().contains(pyatspi.STATE_SHOWING):
			return
		print(json.dumps(describe(accessible, path)))
		if accessible.getRoleName() in CLOSED:
			return
		children = list(accessible)
	except GLib.Error:
		return
	for index, child in enumerate(children):
		if child is not None:
			walk(child, path + [index])


def process_of(application):
	"""The pid of an application; None for one that has just gone,
	as the program does at Exit."""
	try:
		return application.get_process_id()
	except GLib.Error:
		return None


def main():
	pid = int(sys.argv[1])
	for application in pyatspi.Registry.getDesktop(0):
		if application is None or process_of(application) != pid:
			continue
		for index, window in enumerate(application):
			if window is not None:
				walk(window, [index])


if __name__ == "__main__":
	main()
