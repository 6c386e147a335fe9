#!/usr/bin/python3
# Prints the accessibility tree of a running program as a screen reader sees it over AT-SPI, one
# object a line: its depth in two-blank steps, then "role number | role | name | description | states".
# The role's number is AT-SPI's own and the same in every release; its spelled name is not.
#   atspi_tree.py APPLICATION-NAME
import sys
import time

import pyatspi


def find_application(name, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    return None


def print_tree(node, depth=0):
    states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    role = node.getRole()
    print("  " * depth + " | ".join([str(int(role)), node.getRoleName(), node.name, node.description, ",".join(states)]))
    for child in node:
        if child is not None:
            print_tree(child, depth + 1)


application = find_application(sys.argv[1])
if application is None:
    sys.exit("no application named " + sys.argv[1])
print_tree(application)
