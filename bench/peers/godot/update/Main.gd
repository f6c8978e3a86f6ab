# Builds N counter nodes, then times frames: the cost of one frame divided by N.
extends Node

const WARMUP_FRAMES = 30
const MIN_FRAMES = 20
const MIN_USEC = 1000000

var nodes = 1000
var frame = 0
var started_at = 0
var measured = 0
var first = null
var last = null

func _ready():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--nodes="):
			nodes = int(arg.substr(8))
	var script = load("res://Counter.gd")
	# The counters are this node's children (a deferred add to the root would overflow the
	# message queue at 100k and silently drop nodes); the timer runs before them in each frame.
	for i in range(nodes):
		var n = Node.new()
		n.set_script(script)
		add_child(n)
		if first == null:
			first = n
		last = n

func _process(_delta):
	frame += 1
	if frame == WARMUP_FRAMES:
		started_at = OS.get_ticks_usec()
		measured = 0
		return
	if frame < WARMUP_FRAMES:
		return
	measured += 1
	var elapsed = OS.get_ticks_usec() - started_at
	if measured >= MIN_FRAMES and elapsed >= MIN_USEC:
		if get_child_count() != nodes or first.count < measured or last.count < measured:
			print("ERROR a node missed frames")
		var ns = 1000.0 * elapsed / (float(measured) * nodes)
		print("RESULT update/%d %f" % [nodes, ns])
		get_tree().quit()
